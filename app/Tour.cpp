#include "app/Tour.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/render/RenderSystem.h"
#include "game/build/GameManager.h"
#include "game/frame/LoadScript.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"

namespace magbots {

namespace {

class Tour {
public:
    Tour(engine::Engine& engine, std::string folder) : eng_(engine), folder_(std::move(folder)) {}

    bool Run() {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        render_ = eng_.FindSystem<engine::RenderSystem>();
        eng_.scenes().sceneLoaded.Subscribe([this](engine::Scene&) { ++loads_; });
        if (!render_) return Fail("screenshots need a window (run without --headless)");
        eng_.Run(0.0);
        const auto gameScene = [this] {
            const engine::Scene* s = eng_.scenes().activeScene();
            return s && s->buildIndex() == 1 && game::PanelManager::manager;
        };
        // The loading screen: until its bar has filled a good part, or the gate opens (with the
        // black loading style that is at 0.25 s, and the picture is meant to be dark).
        Until([] { return game::LoadScript::_loadOperation <= 0; }, 1.0);
        if (!Shot("01-boot")) return false;
        if (!Until(gameScene, 5.0)) return Fail("the game scene never came up");
        For(4.5);  // the level's camera intro ends with the shop and the tap-to-start prompt
        if (!Shot("02-menu")) return false;

        game::PanelManager::manager->StartGame();
        if (game::GameManager::instance) game::GameManager::instance->StartGame();
        For(0.6);
        if (!Shot("03-play")) return false;

        game::SA::EndGame(true, 0.0f, false, true);
        For(0.8);
        if (!Shot("04-win")) return false;

        std::size_t before = loads_;
        game::PanelManager::manager->NextScene();
        if (!Until([&] { return loads_ > before && gameScene(); }, 3.0))
            return Fail("next did not reload the game scene");
        For(4.5);
        if (!Shot("05-menu-next-level")) return false;

        game::PanelManager::manager->StartGame();
        For(0.3);
        game::SA::EndGame(false, 0.0f, false, true);
        For(0.8);
        if (!Shot("06-lose")) return false;

        before = loads_;
        game::PanelManager::manager->ReloadScene(std::string("retry"));
        if (!Until([&] { return loads_ > before && gameScene(); }, 3.0))
            return Fail("retry did not reload the game scene");
        For(1.0);
        game::PanelManager::manager->DevPanel();
        For(0.6);
        if (!Shot("07-dev")) return false;

        game::PanelManager::manager->SettingsPanel();
        For(0.6);
        return Shot("08-settings");
    }

private:
    bool Fail(const std::string& why) {
        std::fprintf(stderr, "magbots: screenshot tour: %s\n", why.c_str());
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n && !eng_.quitRequested(); ++i) eng_.Tick();
    }
    void For(double seconds) {
        const double end = eng_.time().unscaledTime() + seconds;
        while (!eng_.quitRequested() && eng_.time().unscaledTime() < end) eng_.Tick();
    }
    bool Until(const std::function<bool()>& condition, double timeout) {
        const double end = eng_.time().unscaledTime() + timeout;
        while (!eng_.quitRequested() && eng_.time().unscaledTime() < end) {
            if (condition()) return true;
            eng_.Tick();
        }
        return condition();
    }
    bool Shot(const std::string& name) {
        const std::string path = folder_ + "/" + name + ".png";
        if (!render_->Screenshot(path)) return Fail("could not write " + path);
        std::printf("%s\n", path.c_str());
        return true;
    }

    engine::Engine& eng_;
    std::string folder_;
    engine::RenderSystem* render_ = nullptr;
    std::size_t loads_ = 0;  // scene activations seen (a reload may reuse the old scene's address)
};

}  // namespace

bool RunTour(engine::Engine& engine, const std::string& folder) { return Tour(engine, folder).Run(); }

}  // namespace magbots
