// savetool: inspects and writes the game's save file from the command line. It never moves or
// repairs the inspected file; that recovery belongs to the game.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/frame/SaveData.h"
#include "game/frame/SaveFile.h"

namespace {

// Turns a command word and a path into one of three actions and returns the process exit status
// from each. Show and check both rest on InspectSaveFile, so they judge a file in the same way and
// differ in what they print and to which stream. Write ignores what the file holds now: it fills a
// SaveData in memory from the key=value arguments and calls WriteSaveFile only once each argument
// has been accepted.
constexpr int kExitOk = 0;
constexpr int kExitDamaged = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: savetool show FILE                 print the save as JSON\n"
        "       savetool write FILE key=value ...  write a new save: a default record with the given fields\n"
        "       savetool check FILE                print \"ok\", why the file cannot be read, or each value\n"
        "                                          outside the range the game accepts\n"
        "       savetool --help\n"
        "fields:",
        to);
    for (const game::SaveFieldInfo& f : game::SaveDataFields())
        std::fprintf(to, " %.*s", int(f.name.size()), f.name.data());
    std::fputs(
        "\nbooleans take true/false/1/0, numbers a whole int32; upgradeLevels only null.\n"
        "exit status: 0 ok, 1 damaged or unreadable file or a value out of range (check), 2 usage error\n",
        to);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "savetool: %s\n", message.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

// Reads without touching the file; a missing file counts as unreadable here.
bool Inspect(const std::string& path, game::SaveData& data) {
    const game::SaveLoadResult r = game::InspectSaveFile(path);
    if (r.status == game::SaveLoadStatus::Loaded) {
        // The caller's record is assigned only on this path; after false it still holds what it
        // held before.
        data = r.data;
        return true;
    }
    const std::string why = r.status == game::SaveLoadStatus::Missing ? "no such file" : r.reason;
    std::fprintf(stderr, "savetool: %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// The members outside the range the game can reach (the game brings them into it on reading).
std::vector<game::SaveValueCorrection> OutOfRange(game::SaveData data) {
    return game::BringSaveDataIntoRange(data);
}

// Prints the values as stored; out-of-range ones are named on stderr.
int Show(const std::string& path) {
    game::SaveData data;
    if (!Inspect(path, data)) return kExitDamaged;
    std::printf("%s\n", game::SaveDataToJson(data).dump(2).c_str());
    for (const game::SaveValueCorrection& c : OutOfRange(data))
        std::fprintf(stderr, "savetool: %s: out of range: %s\n", path.c_str(), c.Describe().c_str());
    return kExitOk;
}

int Check(const std::string& path) {
    const game::SaveLoadResult r = game::InspectSaveFile(path);
    if (r.status != game::SaveLoadStatus::Loaded) {
        std::printf("%s\n", r.status == game::SaveLoadStatus::Missing ? "no such file" : r.reason.c_str());
        return kExitDamaged;
    }
    const std::vector<game::SaveValueCorrection> wrong = OutOfRange(r.data);
    if (wrong.empty()) {
        std::printf("ok\n");
        return kExitOk;
    }
    for (const game::SaveValueCorrection& c : wrong) std::printf("out of range: %s\n", c.Describe().c_str());
    return kExitDamaged;
}

int Write(const std::string& path, int argc, char** argv, int first) {
    game::SaveData data;
    for (int i = first; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c", and "a=" passes an
        // empty value on.
        const std::size_t eq = arg.find('=');
        if (eq == std::string_view::npos)
            return UsageError("expected key=value, got \"" + std::string(arg) + "\"");
        std::string error;
        // Returning here comes before the write, so one bad argument leaves the file on disk as it
        // was.
        if (!game::SetSaveDataField(data, arg.substr(0, eq), arg.substr(eq + 1), error))
            return UsageError(error);
    }
    std::string error;
    if (!game::WriteSaveFile(path, data, error)) {
        std::fprintf(stderr, "savetool: %s\n", error.c_str());
        return kExitDamaged;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return UsageError("no command");
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (command != "show" && command != "write" && command != "check")
        return UsageError("unknown command \"" + std::string(command) + "\"");
    if (argc < 3) return UsageError(std::string(command) + " needs a FILE");
    const std::string path = argv[2];
    // Dispatched before the argument count check because write takes extra arguments; with none it
    // writes the plain default record.
    if (command == "write") return Write(path, argc, argv, 3);
    if (argc > 3) return UsageError(std::string(command) + " takes only a FILE");
    return command == "show" ? Show(path) : Check(path);
}
