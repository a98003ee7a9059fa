// Replay checks of the programs: a recording of another build or other assets is refused before it
// plays; the data folder starts as the recording did (fresh with the recorded files, or a given folder
// that must hold exactly them); the end check sees a changed final save.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/replay/Replay.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "magbots/BuildInfo.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder that lives as long as the object. The constructor wipes whatever an earlier
// run left under the same name, so a test starts empty even after a crash. Names are fixed, so two
// live Folders with the same name would share one directory and the first to go would delete it
// for both.
struct Folder {
    std::string path;
    explicit Folder(const char* name) : path((fs::temp_directory_path() / name).string()) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    // Binary mode writes the bytes exactly as given, and opening with "w" replaces an existing
    // file, which the tests use to change an asset or a save.
    void Write(const std::string& name, const std::string& text) const {
        std::FILE* f = std::fopen((fs::path(path) / name).string().c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

TEST(Replay, RefusesAnotherBuildAndOtherAssetsBeforePlaying) {
    Folder assets("magbots-replay-assets"), data("magbots-replay-data"), files("magbots-replay-files");
    assets.Write("a.json", "{}");
    data.Write("save.data", "start");
    engine::Recording rec;
    std::string error;
    ASSERT_TRUE(replay::BeginRecording(rec, assets.path, data.path, 7, 1.0 / 60.0, error)) << error;
    // Only files present at the start are recorded: save.data was written above, settings.json was
    // not, so its lookup gives null.
    ASSERT_NE(rec.StartFile("save.data"), nullptr);
    EXPECT_EQ(rec.StartFile("settings.json"), nullptr);
    const std::string path = files.path + "/r.rec";
    ASSERT_TRUE(engine::SaveRecording(path, rec, error));

    engine::Recording back;
    std::string why;
    // The unchanged case must open first, otherwise the refusals below could have another cause.
    EXPECT_TRUE(replay::OpenReplay(path, assets.path, back, why)) << why;
    EXPECT_EQ(back.seed, 7u);

    // Still an empty JSON object, but 3 bytes instead of 2: a change that leaves the parsed value
    // alone is refused too.
    assets.Write("a.json", "{ }");
    EXPECT_FALSE(replay::OpenReplay(path, assets.path, back, why));
    EXPECT_NE(why.find("recorded with other assets"), std::string::npos) << why;

    // The assets still differ at this point, yet the message must name the build.
    rec.gameVersion = "0.0.0-other";
    ASSERT_TRUE(engine::SaveRecording(path, rec, error));
    EXPECT_FALSE(replay::OpenReplay(path, assets.path, back, why));
    EXPECT_NE(why.find(std::string("recorded by magbots 0.0.0-other, this is ") + MAGBOTS_VERSION), std::string::npos)
        << why;
}

TEST(Replay, TheDataFolderStartsAsTheRecordingDid) {
    engine::Recording rec;
    rec.startFiles.push_back({"save.data", {'s', 't', 'a', 'r', 't'}});

    // No folder given: a fresh one with the recorded files.
    std::string dir;
    // Tells the caller whether the folder was created for it; nothing else removes such a folder,
    // hence the remove_all below.
    bool own = false;
    std::string why;
    ASSERT_TRUE(replay::PrepareReplayFolder(rec, dir, own, why)) << why;
    EXPECT_TRUE(own);
    EXPECT_EQ(engine::ReadFiles(dir, replay::SessionFiles()).size(), 1u);
    fs::remove_all(dir);

    // A given folder must hold the same save (and no sound settings, as the recording had none).
    struct Case {
        const char* save;      // nullptr: no save file
        const char* settings;  // nullptr: no settings file
        bool accepted;
        const char* says;
    };
    // "other" is as long as "start" (5 bytes), so only comparing the contents can tell them apart.
    const Case cases[] = {
        {"start", nullptr, true, ""},
        {nullptr, nullptr, false, "started with it present (5 bytes), the folder holds it missing"},
        {"other", nullptr, false, "with other contents"},
        {"start", "{}", false, "settings.json differs from the recording's start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // Made anew for each case; a save left by the case before would spoil the one that needs
        // it missing.
        Folder data("magbots-replay-given");
        if (c.save) data.Write("save.data", c.save);
        if (c.settings) data.Write("settings.json", c.settings);
        std::string given = data.path;
        EXPECT_EQ(replay::PrepareReplayFolder(rec, given, own, why), c.accepted) << why;
        // It was true after the first call, so this also shows that it is set back, even on a
        // refusal.
        EXPECT_FALSE(own);
        EXPECT_EQ(given, data.path);
        if (!c.accepted) {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
        }
    }
}

TEST(Replay, TheEndCheckSeesAChangedFinalSave) {
    Folder data("magbots-replay-end");
    data.Write("save.data", "end");
    engine::Recording rec;
    rec.frames = 2;
    // Taken from the folder as it is now, so the save matches until it is rewritten below.
    rec.finalHash = engine::HashFiles(data.path, replay::SessionFiles());
    engine::HeadlessPlatform quiet;
    engine::ReplayPlatform player(quiet, rec);
    engine::PlatformEvents events;
    std::string why;
    // Each poll counts as one frame: after this one the replay stands at 1 of 2, so the check
    // fails on length although the save matches.
    player.PollEvents(events);
    EXPECT_FALSE(replay::CheckReplayEnd(rec, player, data.path, why));
    EXPECT_NE(why.find("the game quit at frame 1, the recording ran 2 frames"), std::string::npos) << why;
    player.PollEvents(events);
    EXPECT_TRUE(replay::CheckReplayEnd(rec, player, data.path, why)) << why;
    // Same length and one letter's case changed, with the frame count still right, so only the
    // contents can fail the check.
    data.Write("save.data", "End");
    EXPECT_FALSE(replay::CheckReplayEnd(rec, player, data.path, why));
    EXPECT_NE(why.find("the save differs from the recording's"), std::string::npos) << why;
}

}  // namespace
