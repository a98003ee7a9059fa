// Frames per second at 720 × 1280 on SDL's offscreen GL driver: a synthetic arena-like scene (≈ 300
// outlined parts, 5 robots, a hologram robot, four particle effects, a UI overlay) and, with the game
// linked, the real scenes: the busiest build-phase frame and the real arena fight at its busiest.
// cpu_ms_all_threads counts the main thread and llvmpipe's raster threads together, main_thread_ms the
// main thread alone (the game, the draw calls and Mesa's vertex work); drawnTriangles is what the
// renderer sent to the vertex stages in the last frame (shadowTriangles of it in the shadow map).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Core.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlFunctions.h"
#include "engine/render/gl/SceneRenderer.h"

#ifdef MAGBOTS_RENDER_BUILD_PHASE

#include "app/sim/Bot.h"
#include "app/sim/Sim.h"
#include "game/arena/Bullet.h"
#include "game/arena/LevelManager.h"
#include "game/arena/Robot.h"
#include "engine/render/OutlineHighlight.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"
#endif

namespace {

using namespace engine;

// Walks in a circle so transforms, shadows and the follow camera change every frame.
struct Walker : Component {
    glm::vec3 centre{0.0f};
    // speed is in radians per second and phase in radians, so the defaults take about 10.5 seconds
    // for a lap (6.28 / 0.6).
    float radius = 4.0f, speed = 0.6f, phase = 0.0f;
    void Update() override {
        phase += speed * engine().time().deltaTime();
        transform().SetPosition(centre + glm::vec3(std::cos(phase), 0.0f, std::sin(phase)) * radius);
        // Turning by -phase maps the local x axis to (cos, 0, sin), away from the centre, which
        // leaves the local z axis along the direction of travel.
        transform().SetRotation(glm::angleAxis(-phase, glm::vec3(0, 1, 0)));
    }
};

// Stands in for the game's UI: panels, a bar and ~120 glyph quads from a coverage atlas.
struct UiStandIn : OverlayPass {
    // Empty until the first DrawOverlay, because making a texture needs the device.
    TextureHandle atlas;
    // Both lists are cleared and refilled for each draw but keep their capacity, so later frames
    // do not allocate for them.
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Appends four corners and two triangles. uv holds the first corner in x, y and the opposite
    // one in z, w. Nothing is drawn until the lists go to DrawUi.
    void Quad(glm::vec2 at, glm::vec2 size, glm::vec4 colour, glm::vec4 uv = {0, 0, 1, 1}) {
        // Indices count from the vertices already in the list: the second quad has base 4 and adds
        // 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({{at.x, at.y, 0}, {uv.x, uv.y}, colour});
        vertices.push_back({{at.x + size.x, at.y, 0}, {uv.z, uv.y}, colour});
        vertices.push_back({{at.x + size.x, at.y + size.y, 0}, {uv.z, uv.w}, colour});
        vertices.push_back({{at.x, at.y + size.y, 0}, {uv.x, uv.w}, colour});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    void DrawOverlay(GlDevice& device) override {
        if (!atlas) {
            // One byte per texel, to match the R8 format. The fill is a checkerboard of 16-texel
            // cells: texel (0, 0) gets 40 and texel (16, 0) gets 255.
            std::vector<std::uint8_t> pixels(256 * 256);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) pixels[static_cast<std::size_t>(y * 256 + x)] = ((x / 16 + y / 16) % 2) ? 255 : 40;
            atlas = device.CreateTexture(256, 256, TextureFormat::R8, pixels.data(), true);
            // The largest batch is the 120 glyphs, with 480 vertices and 720 indices, so both
            // reservations hold it without growing.
            vertices.reserve(1024);
            indices.reserve(1536);
        }
        const glm::vec2 s = device.drawableSize();
        // Bottom is 0 and top is s.y, so y grows upwards, and positions such as s.y - 120 are
        // measured down from the top edge.
        const glm::mat4 ortho = glm::ortho(0.0f, s.x, 0.0f, s.y, -1.0f, 1.0f);
        vertices.clear();
        indices.clear();
        Quad({20, s.y - 120}, {s.x - 40, 100}, {0.1f, 0.1f, 0.2f, 0.6f});  // ranking board
        // Filled to 70 percent of its track: on a 720-pixel width that is (720 - 80) * 0.7 = 448
        // pixels.
        Quad({40, s.y - 60}, {(s.x - 80) * 0.7f, 24}, {0.3f, 0.9f, 0.3f, 1});  // health bar
        for (int r = 0; r < 5; ++r) Quad({40, s.y - 300 - r * 50.0f}, {260, 40}, {1, 1, 1, 0.25f});
        device.DrawUi(ortho, vertices, indices, device.whiteTexture(), UiTextureMode::Rgba);
        // Each DrawUi call takes one texture and one mode, so the glyphs need a batch of their
        // own. Without this clear the panels would be drawn a second time, through the atlas.
        vertices.clear();
        indices.clear();
        // Twenty glyphs a row, each showing one atlas cell. Glyph 27 is column 7, row 1, at x =
        // 260 and y = s.y - 340, and takes cell 27 % 16 = 11, so u runs from 11/16 to 12/16.
        for (int g = 0; g < 120; ++g)
            Quad({50.0f + (g % 20) * 30.0f, s.y - 290.0f - (g / 20) * 50.0f}, {26, 34}, {1, 1, 1, 1},
                 {(g % 16) / 16.0f, 0.0f, (g % 16 + 1) / 16.0f, 1.0f / 16.0f});
        device.DrawUi(ortho, vertices, indices, atlas, UiTextureMode::Coverage);
    }
};

// CPU seconds of the whole process (the main thread and llvmpipe's raster threads): the work a frame
// costs, steadier than wall time on a loaded machine where the raster threads wait for a core.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Only the difference of two readings is used: the callers read once before the timed loop and
    // once after it.
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Fragments shaded and primitives set up in one frame, counted by the driver (pipeline statistics,
// where it has them: llvmpipe does): the raster work, whatever the machine's load. -1 without them.
struct PipelineCounts {
    double fragments = -1.0, primitives = -1.0;
};
// MAGBOTS_BENCH_PROFILE=1: one more frame with every draw call wrapped in a fragment shader
// invocation query and a samples-passed query, printed by pass, program and mesh. Invocations count
// every fragment rasterised (llvmpipe counts the ones its early depth test then drops too); passed,
// the ones that were shaded and kept. Their difference is overdraw the depth test caught.
struct DrawProfile {
    struct Entry {
        double invocations = 0.0, passed = 0.0;
        int draws = 0;
    };
    std::map<std::string, Entry> entries;
    std::string open;
    GLuint queries[2] = {};
    void (*genQueries)(GLsizei, GLuint*) = nullptr;
    void (*deleteQueries)(GLsizei, const GLuint*) = nullptr;
    void (*beginQuery)(GLenum, GLuint) = nullptr;
    void (*endQuery)(GLenum) = nullptr;
    void (*getQuery)(GLuint, GLenum, GLuint64*) = nullptr;

    static DrawProfile*& Current() {
        static DrawProfile* current = nullptr;
        return current;
    }
    static void Hook(const char* label, bool begin) {
        DrawProfile& p = *Current();
        if (begin) {
            p.open = label;
            p.beginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, p.queries[0]);
            p.beginQuery(GL_SAMPLES_PASSED, p.queries[1]);
            return;
        }
        p.endQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        p.endQuery(GL_SAMPLES_PASSED);
        GLuint64 invocations = 0, passed = 0;
        p.getQuery(p.queries[0], GL_QUERY_RESULT, &invocations);
        p.getQuery(p.queries[1], GL_QUERY_RESULT, &passed);
        Entry& e = p.entries[p.open];
        e.invocations += static_cast<double>(invocations);
        e.passed += static_cast<double>(passed);
        e.draws += 1;
    }
    void Run(const std::function<void()>& frame) {
        genQueries = reinterpret_cast<decltype(genQueries)>(SDL_GL_GetProcAddress("glGenQueries"));
        deleteQueries = reinterpret_cast<decltype(deleteQueries)>(SDL_GL_GetProcAddress("glDeleteQueries"));
        beginQuery = reinterpret_cast<decltype(beginQuery)>(SDL_GL_GetProcAddress("glBeginQuery"));
        endQuery = reinterpret_cast<decltype(endQuery)>(SDL_GL_GetProcAddress("glEndQuery"));
        getQuery = reinterpret_cast<decltype(getQuery)>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
        if (!genQueries || !deleteQueries || !beginQuery || !endQuery || !getQuery ||
            !SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query"))
            return;
        genQueries(2, queries);
        Current() = this;
        engine::gl::drawProfile = &Hook;
        frame();
        engine::gl::drawProfile = nullptr;
        Current() = nullptr;
        deleteQueries(2, queries);
        std::vector<std::pair<double, std::string>> order;
        Entry total;
        for (const auto& [label, e] : entries) {
            order.push_back({e.invocations, label});
            total.invocations += e.invocations;
            total.passed += e.passed;
            total.draws += e.draws;
        }
        std::sort(order.rbegin(), order.rend());
        std::printf("%12s %12s %6s  draws by pass, program, mesh\n", "invocations", "passed", "draws");
        for (const auto& [n, label] : order)
            std::printf("%12.0f %12.0f %6d  %s\n", n, entries[label].passed, entries[label].draws,
                        label.c_str());
        std::printf("%12.0f %12.0f %6d  in all\n", total.invocations, total.passed, total.draws);
    }
};

PipelineCounts CountPipeline(const std::function<void()>& frame) {
    using GenQueries = void (*)(GLsizei, GLuint*);
    using BeginQuery = void (*)(GLenum, GLuint);
    using EndQuery = void (*)(GLenum);
    using GetQueryObject = void (*)(GLuint, GLenum, GLuint64*);
    auto gen = reinterpret_cast<GenQueries>(SDL_GL_GetProcAddress("glGenQueries"));
    auto del = reinterpret_cast<GenQueries>(SDL_GL_GetProcAddress("glDeleteQueries"));
    auto begin = reinterpret_cast<BeginQuery>(SDL_GL_GetProcAddress("glBeginQuery"));
    auto end = reinterpret_cast<EndQuery>(SDL_GL_GetProcAddress("glEndQuery"));
    auto get = reinterpret_cast<GetQueryObject>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
    PipelineCounts counts;
    if (!gen || !del || !begin || !end || !get || !SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query")) {
        frame();
        return counts;
    }
    GLuint q[2] = {};
    gen(2, q);
    begin(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, q[0]);
    begin(GL_CLIPPING_INPUT_PRIMITIVES_ARB, q[1]);
    frame();
    end(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    end(GL_CLIPPING_INPUT_PRIMITIVES_ARB);
    GLuint64 fragments = 0, primitives = 0;
    get(q[0], GL_QUERY_RESULT, &fragments);
    get(q[1], GL_QUERY_RESULT, &primitives);
    del(2, q);
    counts.fragments = static_cast<double>(fragments);
    counts.primitives = static_cast<double>(primitives);
    return counts;
}

// CPU seconds of the calling thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The counters every frame benchmark reports; `cpu0` and `thread0` are the clocks before the loop,
// `frame` draws one more frame (after the timed ones) for the driver's counts.
void FrameCounters(benchmark::State& state, const RenderStats& s, double cpu0, double thread0,
                   const std::function<void()>& frame) {
    const auto frames = static_cast<double>(state.iterations());
    state.counters["cpu_ms_all_threads"] = 1e3 * (ProcessCpuSeconds() - cpu0) / frames;
    state.counters["main_thread_ms"] = 1e3 * (ThreadCpuSeconds() - thread0) / frames;
    state.counters["FPS"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["drawnTriangles"] = static_cast<double>(s.triangles + s.shadowTriangles);
    state.counters["shadowTriangles"] = static_cast<double>(s.shadowTriangles);
    static bool profiled = false;  // once per process: the benchmark runs its frames in several rounds
    if (!profiled && std::getenv("MAGBOTS_BENCH_PROFILE")) {
        profiled = true;
        DrawProfile().Run(frame);
    }
    const PipelineCounts counts = CountPipeline(frame);
    state.counters["fragments"] = counts.fragments;
    state.counters["primitives"] = counts.primitives;
}

std::shared_ptr<Material> Lit(glm::vec4 c) { return Material::Create(ShaderKind::Lit, c); }

void BuildRobot(Scene& scene, glm::vec3 at, const std::shared_ptr<Material>& body, const std::shared_ptr<Material>& trim,
                bool walks, float phase) {
    auto& root = scene.CreateGameObject("Robot");
    root.transform().SetPosition(at);
    if (walks) {
        auto& w = root.AddComponent<Walker>();
        w.centre = at;
        w.phase = phase;
    }
    struct Piece {
        const Mesh& mesh;
        glm::vec3 pos, scale;
        bool trim;
    };
    const Piece pieces[] = {
        {Mesh::RoundedBox(), {0, 1.6f, 0}, {1.2f, 1.0f, 0.8f}, false}, {Mesh::RoundedBox(), {0, 1.0f, 0}, {0.9f, 0.5f, 0.6f}, true},
        {Mesh::Sphere(), {0, 2.4f, 0}, {0.6f, 0.6f, 0.6f}, false},    {Mesh::Box(), {0, 2.4f, 0.28f}, {0.4f, 0.12f, 0.1f}, true},
        {Mesh::Capsule(), {-0.8f, 1.6f, 0}, {0.3f, 0.35f, 0.3f}, true}, {Mesh::Capsule(), {0.8f, 1.6f, 0}, {0.3f, 0.35f, 0.3f}, true},
        {Mesh::Sphere(), {-0.8f, 1.1f, 0}, {0.3f, 0.3f, 0.3f}, false},  {Mesh::Sphere(), {0.8f, 1.1f, 0}, {0.3f, 0.3f, 0.3f}, false},
        {Mesh::Cylinder(), {0.8f, 0.9f, 0.4f}, {0.15f, 0.8f, 0.15f}, true},
        {Mesh::Capsule(), {-0.3f, 0.4f, 0}, {0.3f, 0.4f, 0.3f}, false}, {Mesh::Capsule(), {0.3f, 0.4f, 0}, {0.3f, 0.4f, 0.3f}, false},
        {Mesh::RoundedBox(), {-0.3f, 0.05f, 0.1f}, {0.35f, 0.15f, 0.5f}, true},
        {Mesh::RoundedBox(), {0.3f, 0.05f, 0.1f}, {0.35f, 0.15f, 0.5f}, true},
        {Mesh::Cone(), {0, 2.85f, 0}, {0.15f, 0.3f, 0.15f}, true},
    };
    for (const Piece& p : pieces) {
        auto& go = scene.CreateGameObject("Piece", &root.transform());
        go.transform().SetLocalPosition(p.pos);
        go.transform().SetLocalScale(p.scale);
        go.AddComponent<MeshRenderer>(p.mesh, p.trim ? trim : body);
    }
}

struct Arena {
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<Engine> engine;
    RenderSystem* render = nullptr;
    UiStandIn ui;
    std::string error;

    bool Open() {
        // The last argument 0 keeps a value that is already set, so another driver can be chosen
        // from the shell.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SdlOptions options;
        options.size = {720, 1280};
        options.vsync = false;
        platform = SdlPlatform::Create(options, error);
        if (!platform) return false;
        // Frame pacing goes off as well as vsync; either one would cap the frame rate being
        // measured.
        platform->SetFrameRate(0, false);
        engine = std::make_unique<Engine>(*platform, EngineConfig{MAGBOTS_ASSET_DIR});
        SdlPlatform* p = platform.get();
        // The size callback keeps a raw pointer to the platform, so the platform has to outlive
        // the renderer.
        render = RenderSystem::Install(*engine, {SdlPlatform::GlGetProcAddress, [p] { return p->DrawableSize(); }}, &error);
        if (!render) return false;
        // The pass is handed over by address, so the Arena must stay where it is after Open.
        render->AddOverlayPass(&ui, 100);
        engine->scenes().Register(0, "Arena", [](Scene& s) { Build(s); });
        engine->scenes().LoadScene(0);
        engine->Run(0.0);
        return true;
    }

    static void Build(Scene& scene) {
        auto& camGo = scene.CreateGameObject("Main Camera");
        camGo.tag = "MainCamera";
        camGo.AddComponent<Camera>();
        camGo.AddComponent<CameraRig>();
        auto& sun = scene.CreateGameObject("Sun");
        sun.transform().SetRotation(Transform::Euler({50.0f, -30.0f, 0.0f}));
        sun.AddComponent<Light>();

        auto& ground = scene.CreateGameObject("Ground");
        ground.transform().SetLocalScale({60, 1, 60});
        ground.AddComponent<MeshRenderer>(Mesh::Plane(), Lit({0.55f, 0.75f, 0.9f, 1})).castShadows = false;
        auto wall = Lit({0.95f, 0.8f, 0.5f, 1});
        for (int k = 0; k < 4; ++k) {
            auto& w = scene.CreateGameObject("Wall");
            const float side = k < 2 ? 1.0f : -1.0f;
            w.transform().SetPosition(k % 2 ? glm::vec3(30 * side, 1, 0) : glm::vec3(0, 1, 30 * side));
            w.transform().SetLocalScale(k % 2 ? glm::vec3(1, 2, 60) : glm::vec3(60, 2, 1));
            w.AddComponent<MeshRenderer>(Mesh::RoundedBox(0.1f), wall);
        }

        // ≈ 300 scattered parts, each two primitives, each with an outline (as the collectables have).
        const std::shared_ptr<Material> partColours[] = {Lit({0.95f, 0.4f, 0.2f, 1}), Lit({0.3f, 0.6f, 0.95f, 1}),
                                                         Lit({0.95f, 0.85f, 0.2f, 1}), Lit({0.6f, 0.9f, 0.4f, 1})};
        Random rng(7);
        const Mesh* shapes[] = {&Mesh::RoundedBox(), &Mesh::Cylinder(), &Mesh::Sphere(), &Mesh::Capsule()};
        for (int k = 0; k < 300; ++k) {
            auto& part = scene.CreateGameObject("Part");
            part.transform().SetPosition({rng.Range(-27.0f, 27.0f), 0.3f, rng.Range(-27.0f, 27.0f)});
            part.transform().SetRotation(glm::angleAxis(rng.Range(0.0f, 6.28f), glm::vec3(0, 1, 0)));
            part.transform().SetLocalScale(glm::vec3(0.6f));
            auto& r = part.AddComponent<MeshRenderer>(*shapes[k % 4], partColours[k % 4]);
            r.AddPart(Mesh::Box(), {0, 0.5f, 0}, glm::vec3(0.4f), glm::quat(1, 0, 0, 0));
            auto& o = part.AddComponent<OutlineHighlight>();
            o.outlineColor = k % 3 ? glm::vec4(0, 0, 0, 1) : glm::vec4(1, 0, 0, 1);
        }

        const auto body = Lit({0.9f, 0.9f, 0.92f, 1}), trim = Lit({0.2f, 0.5f, 0.95f, 1});
        const auto enemy = Lit({0.35f, 0.35f, 0.4f, 1}), enemyTrim = Lit({0.9f, 0.25f, 0.2f, 1});
        BuildRobot(scene, {0, 0, 0}, body, trim, true, 0.0f);
        for (int e = 0; e < 4; ++e) BuildRobot(scene, {-12.0f + e * 8.0f, 0, 8.0f}, enemy, enemyTrim, true, e * 1.5f);
        // The hologram robot at the drop area.
        auto holo = Material::Create(ShaderKind::Hologram, {0.3f, 0.9f, 1.0f, 0.9f});
        BuildRobot(scene, {0, 0, -10}, holo, holo, false, 0.0f);

        // Effects: sparks at the robots and a looping glow.
        for (int k = 0; k < 4; ++k) {
            auto& fx = scene.CreateGameObject("Fx");
            fx.transform().SetPosition({-9.0f + k * 6.0f, 1.5f, 4.0f});
            auto& ps = fx.AddComponent<ParticleSystem>();
            ps.looping = true;
            ps.duration = 0.5f;
            ps.rateOverTime = 80.0f;
            ps.bursts = {{0.0f, 20}};
            ps.startColor = {1.0f, 0.7f - 0.1f * k, 0.2f, 1.0f};
            ps.Play();
        }

        // The robot camera follows the player's robot.
        auto& vcam = scene.CreateGameObject("vCamRobot");
        vcam.transform().SetRotation(Transform::Euler({50.0f, 0.0f, 0.0f}));
        auto& v = vcam.AddComponent<VirtualCamera>();
        v.cameraDistance = 22.0f;
        for (Transform* t : scene.roots())
            if (t->gameObject().name == "Robot") {
                v.Follow(t);
                break;
            }
    }
};

void BM_ArenaFrame(benchmark::State& state) {
    Arena arena;
    if (!arena.Open()) {
        state.SkipWithError(arena.error.c_str());
        return;
    }
    const auto& gl = arena.render->device().functions();
    for (int k = 0; k < 10; ++k) arena.engine->Tick();  // warm up: uploads, first shadow map
    // MAGBOTS_BENCH_SHOT=/tmp/arena.png saves the scene for a look by eye.
    if (const char* shot = std::getenv("MAGBOTS_BENCH_SHOT")) arena.render->Screenshot(shot);
    const double cpu0 = ProcessCpuSeconds(), thread0 = ThreadCpuSeconds();
    for (auto _ : state) {
        arena.engine->Tick();
        gl.Finish();  // count the whole frame, not just queuing it
    }
    FrameCounters(state, arena.render->stats(), cpu0, thread0, [&] { arena.engine->Tick(); gl.Finish(); });
    state.counters["particles"] = arena.render->stats().particles;
    state.SetLabel(arena.render->device().rendererText() + ", " + std::to_string(arena.render->device().drawableSize().x) +
                   "x" + std::to_string(arena.render->device().drawableSize().y));
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

#ifdef MAGBOTS_RENDER_BUILD_PHASE
// The busiest build-phase frame of the shipped game: the level with the most parts, play started,
// the magnet in its crane form (the widest camera), every outline on, the whole HUD drawn.
struct BuildPhase {
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<Engine> engine;
    RenderSystem* render = nullptr;
    std::string error;
    int levelIndex = 0, parts = 0, outlines = 0;

    // The level index with the most parts, found headless (a fixed clock makes the intros quick).
    bool FindLargest() {
        sim::SimOptions o;
        o.assetDir = MAGBOTS_ASSET_DIR;
        sim::Session session(o, stdout);
        if (!session.Boot()) return Fail(session.error());
        const int count = game::LevelSpawnManager::scr ? game::LevelSpawnManager::scr->levelCount : 1;
        for (int i = 0; i < count; ++i) {
            if (!session.StartLevel(i)) return Fail(session.error());
            std::vector<game::Collectables*> found;
            session.engine().activeScene().FindObjectsOfType<game::Collectables>(found);
            if (static_cast<int>(found.size()) > parts) {
                parts = static_cast<int>(found.size());
                levelIndex = i;
            }
        }
        return true;
    }

    bool Fail(const std::string& why) {
        error = why;
        return false;
    }

    void Until(const std::function<bool()>& done, double seconds) {
        const double end = engine->time().unscaledTime() + seconds;
        while (!done() && engine->time().unscaledTime() < end) engine->Tick();
    }

    bool Open() {
        if (!FindLargest()) return false;
        game::ResetProcessState();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SdlOptions options;
        options.size = {720, 1280};
        options.vsync = false;
        options.pauseWhenUnfocused = false;  // an offscreen window never has the focus
        char folder[] = "/tmp/magbots-render-bench-XXXXXX";
        if (!mkdtemp(folder)) return Fail("no temporary folder");
        options.dataDir = folder;
        platform = SdlPlatform::Create(options, error);
        if (!platform) return false;
        engine = std::make_unique<Engine>(*platform, EngineConfig{MAGBOTS_ASSET_DIR, 7});
        game::content::InstallSystems(*engine);
        SdlPlatform* p = platform.get();
        render = RenderSystem::Install(*engine, {SdlPlatform::GlGetProcAddress, [p] { return p->DrawableSize(); }}, &error);
        if (!render) return false;
        game::content::Register(*engine);
        engine->scenes().LoadScene(game::content::kBootScene);
        engine->Run(0.0);
        auto inGame = [this] { return engine->activeScene().buildIndex() == game::content::kGameScene && game::GameManager::instance; };
        Until(inGame, 10.0);
        if (!inGame() || !game::SA::SaveData) return Fail("the game scene never came up");
        game::SA::SaveData->level = levelIndex;
        game::SA::ReloadScene(game::content::kGameScene);
        engine->Tick();
        Until([&] { return inGame() && game::GameManager::instance->tapTostart &&
                           game::GameManager::instance->tapTostart->activeInHierarchy(); }, 15.0);
        if (!game::PanelManager::manager || !game::GameManager::instance) return Fail("no level scene");
        game::PanelManager::manager->StartGame();
        game::GameManager::instance->StartGame();
        if (game::LevelTimer::Instance) game::LevelTimer::Instance->timer = 599.0f;  // "9 : 59", far past the run
        if (game::Magnet::Instance) game::Magnet::Instance->UpgradePartStage(2);
        for (int k = 0; k < 30; ++k) engine->Tick();  // the camera blends out, popups settle
        std::vector<OutlineHighlight*> all;
        engine->activeScene().FindObjectsOfType<OutlineHighlight>(all, true);
        // MAGBOTS_BENCH_OUTLINES=0 measures the same frame without outlines (to see their share).
        const char* outlineSwitch = std::getenv("MAGBOTS_BENCH_OUTLINES");
        const bool outlinesOn = !outlineSwitch || std::string(outlineSwitch) != "0";
        for (OutlineHighlight* o : all) o->SetEnabled(outlinesOn);
        outlines = outlinesOn ? static_cast<int>(all.size()) : 0;
        // MAGBOTS_BENCH_SHADOW_MAP=N: shadow map texels per side (the game's default otherwise).
        if (const char* map = std::getenv("MAGBOTS_BENCH_SHADOW_MAP"))
            RenderWorld::Of(*engine).settings.shadowMapSize = std::atoi(map);
        platform->SetFrameRate(0, false);  // the game asked for 60 Hz pacing; measure unpaced
        CountTriangles();
        return true;
    }

    // Triangles of every active renderer's parts at full detail, by mesh, before culling and coarse
    // versions (the meshTriangles counter; MAGBOTS_BENCH_MESHES=1 prints the largest shares).
    long triangles = 0;
    void CountTriangles() {
        std::vector<MeshRenderer*> renderers;
        engine->activeScene().FindObjectsOfType<MeshRenderer>(renderers);
        std::map<std::string, std::pair<long, long>> byMesh;  // name -> (parts, triangles)
        for (const MeshRenderer* r : renderers) {
            if (!r->isActiveAndEnabled()) continue;
            for (const MeshPart& part : r->parts()) {
                if (!part.mesh) continue;
                const long t = static_cast<long>(part.mesh->indices().size() / 3);
                triangles += t;
                auto& e = byMesh[part.mesh->name()];
                e.first += 1;
                e.second += t;
            }
        }
        static bool printed = false;  // the benchmark opens the scene once per measuring round
        if (printed || !std::getenv("MAGBOTS_BENCH_MESHES")) return;
        printed = true;
        std::vector<std::pair<long, std::string>> order;
        for (const auto& [name, e] : byMesh) order.push_back({e.second, name});
        std::sort(order.rbegin(), order.rend());
        for (std::size_t i = 0; i < order.size() && i < 10; ++i)
            std::printf("mesh %-28s parts %5ld triangles %7ld\n", order[i].second.c_str(), byMesh[order[i].second].first,
                        order[i].first);
    }
};

void BM_BuildPhaseFrame(benchmark::State& state) {
    BuildPhase level;
    if (!level.Open()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    const auto& gl = level.render->device().functions();
    for (int k = 0; k < 10; ++k) level.engine->Tick();
    if (const char* shot = std::getenv("MAGBOTS_BENCH_BUILD_SHOT")) level.render->Screenshot(shot);
    const double cpu0 = ProcessCpuSeconds(), thread0 = ThreadCpuSeconds();
    for (auto _ : state) {
        level.engine->Tick();
        gl.Finish();
    }
    FrameCounters(state, level.render->stats(), cpu0, thread0, [&] { level.engine->Tick(); gl.Finish(); });
    state.counters["parts"] = level.parts;
    state.counters["outlines"] = level.outlines;
    state.counters["meshTriangles"] = static_cast<double>(level.triangles);
    state.counters["level"] = level.levelIndex + 1;
    state.SetLabel(level.render->device().rendererText() + ", " + std::to_string(level.render->device().drawableSize().x) +
                   "x" + std::to_string(level.render->device().drawableSize().y));
    level.engine.reset();
    game::ResetProcessState();
}
BENCHMARK(BM_BuildPhaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A hidden window with an OpenGL 3.3 core context on SDL's offscreen driver, for a game that runs on
// the simulator's headless platform (fixed clock, the bot's thumb) while the renderer draws it.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    // Failure leaves context null and a reason in error, so the caller has to test context before
    // using the window.
    explicit GlWindow(glm::ivec2 size) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            // Copied into a string, as SDL may overwrite its message on a later call.
            error = SDL_GetError();
            return;
        }
        // SDL applies these attributes when the window and context are created, so they must be
        // set first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("render_bench arena", 0, 0, size.x, size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        // A failed window also leaves context null, so this one test covers both failures.
        if (!context) error = SDL_GetError();
    }
    // Releases in reverse order of creation: the context, then its window, then SDL itself.
    ~GlWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The real arena at its busiest: the first level that fights the most enemies (five), played through
// its build phase by the simulator's bot, then the fight with every robot, shot, effect, health bar,
// name tag and the ranking board on; nobody falls inside the timed frames.
void BM_ArenaSceneFrame(benchmark::State& state) {
    // MAGBOTS_BENCH_ARENA_SIZE=WxH draws it at another screen size (the web page's figures use 390x845).
    glm::ivec2 size{720, 1280};
    if (const char* text = std::getenv("MAGBOTS_BENCH_ARENA_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192) size = {w, h};
    }
    GlWindow window(size);  // outlives the session: the renderer's GL objects go first
    if (!window.context) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    game::ResetProcessState();
    sim::SimOptions o;
    o.assetDir = MAGBOTS_ASSET_DIR;
    o.skipDrawData = false;  // the UI gathers its vertices: it is drawn
    o.seed = 7;
    std::FILE* sink = std::fopen("/dev/null", "w");
    {
        sim::Session session(o, sink ? sink : stdout);
        if (!session.Boot()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        engine::Engine& eng = session.engine();
        std::string error;
        RenderSystem* render =
            RenderSystem::Install(eng, {SDL_GL_GetProcAddress, [size] { return size; }}, &error);
        if (!render) {
            state.SkipWithError(error.c_str());
            return;
        }
        render->drawEveryFrame = false;  // the build phase runs undrawn
        constexpr int kFiveEnemies = 4;   // level index L fights (L + 1) mod 5 enemies, 5 when that is 0
        if (!session.StartLevel(kFiveEnemies)) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        while (session.BuildFrame()) {
        }
        const auto fighting = [] {
            return game::GameManager::instance && game::GameManager::instance->isArena && game::LevelManager::Instance &&
                   game::LevelManager::Instance->enemyRobot > 0;
        };
        const double until = eng.time().unscaledTime() + 60.0;
        while (game::SA::IsGame() && eng.time().unscaledTime() < until && !fighting()) eng.Tick();
        if (!game::SA::IsGame() || !fighting()) {
            state.SkipWithError("the arena fight did not begin");
            return;
        }
        // Every enemy out of its spawn delay and shooting; health far above a few seconds of damage.
        const double spawned = eng.time().unscaledTime() + game::LevelManager::kSpawnDelay + 2.0;
        std::vector<game::Robot*> robots;
        while (game::SA::IsGame() && eng.time().unscaledTime() < spawned) {
            robots.clear();
            eng.activeScene().FindObjectsOfType<game::Robot>(robots);
            for (game::Robot* r : robots) {
                r->MaxHealth(1000000);
                r->CurrentHealth(1000000);
            }
            session.bot().ArenaFrame();
            eng.Tick();
        }
        render->drawEveryFrame = true;
        for (int k = 0; k < 10; ++k) eng.Tick();  // uploads, the first shadow map
        if (const char* shot = std::getenv("MAGBOTS_BENCH_ARENA_SHOT")) render->Screenshot(shot);
        const auto& gl = render->device().functions();
        const double cpu0 = ProcessCpuSeconds(), thread0 = ThreadCpuSeconds();
        int ended = 0;
        for (auto _ : state) {
            if (!game::SA::IsGame()) {
                ended = 1;
                break;
            }
            for (game::Robot* r : robots) r->CurrentHealth(1000000);  // the robots found before the loop
            session.bot().ArenaFrame();
            eng.Tick();
            gl.Finish();
        }
        if (ended) {
            state.SkipWithError("the fight ended inside the timed frames");
            return;
        }
        FrameCounters(state, render->stats(), cpu0, thread0, [&] {
            for (game::Robot* r : robots) r->CurrentHealth(1000000);
            session.bot().ArenaFrame();
            eng.Tick();
            gl.Finish();
        });
        state.counters["particles"] = render->stats().particles;
        state.counters["enemies"] = game::LevelManager::Instance ? game::LevelManager::Instance->enemyRobot : 0;
        std::vector<game::Bullet*> shots;
        eng.activeScene().FindObjectsOfType<game::Bullet>(shots);
        state.counters["shots"] = static_cast<double>(shots.size());
        state.SetLabel(render->device().rendererText() + ", " + std::to_string(render->device().drawableSize().x) + "x" +
                       std::to_string(render->device().drawableSize().y));
    }
    game::ResetProcessState();
    if (sink) std::fclose(sink);
}
BENCHMARK(BM_ArenaSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
#endif

}  // namespace

BENCHMARK_MAIN();
