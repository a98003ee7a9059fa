// Level certificates: the file `Level N.cert.json` beside a generated template records which template
// (by content hash) the simulator's players certified, on which seeds, with what results.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "game/levels/Diagnostics.h"

namespace engine {
class Resources;
}

namespace game::content {

// The whole file as bytes; false when it cannot be read. Hashes are of exactly these bytes.
bool ReadFileBytes(const std::filesystem::path& path, std::string& out);

// FNV-1a of a template's bytes as 16 hex digits: what a certificate is bound to.
std::string TemplateHash(std::string_view bytes);

// The certificate beside template `levelAsset` ("Levels/Level 13" -> "Levels/Level 13.cert.json").
std::string CertificateFileOf(std::string_view levelAsset);

// Every certificate under Resources/Levels: readable, naming a template that exists, and bound to that
// template's bytes as they are now (an edited template needs certifying again). Faults go to `out`.
void CheckCertificates(const engine::Resources& resources, Diagnostics& out);

}  // namespace game::content
