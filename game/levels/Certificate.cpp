#include "game/levels/Certificate.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"

namespace game::content {

namespace fs = std::filesystem;

std::string TemplateHash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string CertificateFileOf(std::string_view levelAsset) {
    return std::string(levelAsset) + ".cert.json";
}

bool ReadFileBytes(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void CheckCertificates(const engine::Resources& resources, Diagnostics& out) {
    const fs::path folder = fs::path(resources.root()) / "Levels";
    static const std::regex certificate(R"(Level (\d+)\.cert\.json)");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::smatch m;
        if (!std::regex_match(name, m, certificate)) continue;
        const std::string file = "Levels/" + name;
        const std::string templateName = "Level " + m[1].str() + ".json";
        std::string text, error;
        if (!ReadFileBytes(entry.path(), text)) {
            out.Error(file, "", "cannot be read");
            continue;
        }
        const auto json = engine::Resources::ParseJson(text, file, &error);
        if (!json || !json->is_object()) {
            out.Error(file, "", json ? "expected a certificate object" : error);
            continue;
        }
        const auto hash = json->find("hash");
        if (hash == json->end() || !hash->is_string()) {
            out.Error(file, "/hash", "expected the certified template's hash (16 hex digits)");
            continue;
        }
        std::string bytes;
        if (!ReadFileBytes(folder / templateName, bytes)) {
            out.Error(file, "", "certifies \"Levels/" + templateName + "\", which is missing");
            continue;
        }
        const std::string now = TemplateHash(bytes);
        if (*hash != now)
            out.Error(file, "/hash",
                      "does not match its template: certified " + hash->get<std::string>() + ", \"Levels/" +
                          templateName + "\" is now " + now +
                          " (edited since; run levelgen --certify on it)");
        const auto certified = json->find("certified");
        if (certified != json->end() && certified->is_boolean() && !certified->get<bool>())
            out.Warning(file, "/certified", "the players did not meet the difficulty curve on this template");
    }
}

}  // namespace game::content
