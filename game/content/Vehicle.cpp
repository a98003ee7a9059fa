#include "game/content/Vehicle.h"

#include "engine/input/VirtualJoystick.h"
#include "engine/motion/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/QuestPointer.h"
#include "game/buildphase/RobotPositioner.h"
#include "game/buildphase/ViewrigController.h"
#include "game/content/UiBuilder.h"
#include "game/content/models/Palette.h"
#include "game/content/models/VehicleModels.h"

namespace game::content {

namespace {

// Where the magnet sits on the car (model space): on the roof, over the cabin.
constexpr glm::vec3 kMagnetOnRoof{0.0f, kCarRoofTop, -0.2f};
// Where carried parts hang in the first two forms (magnet space): just above the heads.
constexpr glm::vec3 kCarriedAt{0.0f, 1.0f, 0.0f};
// Radius of the pick-up sphere (world units) and its centre below the carried parts, so it sweeps
// the ground around the car where the parts lie. The sphere rides with the carried parts' holder,
// which the crane form moves under its arm: the carry point then stays inside the sphere, and a part
// pulled in a straight line from inside never leaves it before it is caught.
constexpr float kPickUpRadius = 2.5f;
constexpr glm::vec3 kPickUpCentre{0.0f, -1.6f, 0.3f};
// Mount of the lightning under the magnet (see below).
constexpr glm::vec3 kLightningMount{0.0f, -1.3f, -0.7f};

engine::VirtualCamera& VirtualCam(engine::Scene& scene, const char* name, int priority, float pitch,
                                  float distance, glm::vec3 followOffset) {
    engine::GameObject& go = scene.CreateGameObject(name);
    go.transform().SetEulerAngles({pitch, 0.0f, 0.0f});
    auto& cam = go.AddComponent<engine::VirtualCamera>();
    cam.priority = priority;
    cam.cameraDistance = distance;
    cam.followOffset = followOffset;
    return cam;
}

// Wheels spin and the body bobs while driving; a slow breath while standing.
void AddDriveAnimation(engine::Animator& animator) {
    animator.AddBool("canMove", false);
    std::vector<std::string> targets{"Car/Body",    "Car/WheelFL", "Car/WheelFR",
                                     "Car/WheelBL", "Car/WheelBR", "Magnet/Crane/Body"};
    for (int i = 0; i < 6; ++i) targets.push_back("Magnet/Crane/CWheel" + std::to_string(i));
    engine::AnimationClip idle;
    idle.length = 1.6f;
    idle.loop = true;
    idle.targets = targets;
    idle.sample = [](float t, std::span<engine::Transform* const> tr) {
        const float bob = 0.015f * std::sin(t * 6.2831853f / 1.6f);
        if (tr[0]) tr[0]->SetLocalPosition({0.0f, bob, 0.0f});
        if (tr[5]) tr[5]->SetLocalPosition({0.0f, bob, 0.0f});
    };
    engine::AnimationClip drive;
    drive.length = 1.0f;
    drive.loop = true;
    drive.targets = targets;
    drive.sample = [](float t, std::span<engine::Transform* const> tr) {
        const float bob = 0.035f * std::abs(std::sin(t * 6.2831853f * 4.0f));
        if (tr[0]) tr[0]->SetLocalPosition({0.0f, bob, 0.0f});
        if (tr[5]) tr[5]->SetLocalPosition({0.0f, bob, 0.0f});
        // Two turns a second, about each wheel's axle.
        const glm::quat spin = glm::angleAxis(t * 6.2831853f * 2.0f, glm::vec3(1.0f, 0.0f, 0.0f));
        for (std::size_t i = 1; i < tr.size(); ++i)
            if (i != 5 && tr[i]) tr[i]->SetLocalRotation(spin);
    };
    animator.AddState("Idle", std::move(idle));
    animator.AddState("Drive", std::move(drive));
    animator.AddTransition({"Idle", "Drive", {{"canMove", true}}});
    animator.AddTransition({"Drive", "Idle", {{"canMove", false}}});
}

// The floating joystick: a listener over the whole screen that refuses touches starting on a UI
// button, and its display (base and knob) shown under the thumb.
void BuildJoystick(engine::Scene& scene, VehicleRefs& refs) {
    UiBuilder ui(scene);
    engine::GameObject& canvas = ui.Canvas("JoystickCanvas", 5);
    engine::GameObject& stickGo = ui.Fill(canvas, "Stick");
    auto& stick = stickGo.AddComponent<engine::VirtualJoystick>();
    stick.mode = engine::JoystickMode::Floating;
    stick.radius = 110.0f;  // canvas units of knob travel
    engine::Engine* eng = &scene.engine();
    stick.ignoreTouch = [eng](glm::vec2 screen) {
        const auto* uiSystem = eng->FindSystem<engine::UiSystem>();
        return uiSystem && uiSystem->IsPointerOverUi(screen);
    };

    engine::GameObject& base = ui.Rect(canvas, "FloatingJoy", {0.0f, 0.0f}, {250.0f, 250.0f});
    base.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    ui.AddImage(base, {1.0f, 1.0f, 1.0f, 0.22f}, "circle");
    ui.AddImage(ui.Rect(base, "Ring", {0.5f, 0.5f}, {250.0f, 250.0f}), {1.0f, 1.0f, 1.0f, 0.7f}, "ring");
    engine::GameObject& knob = ui.Rect(base, "Knob", {0.5f, 0.5f}, {110.0f, 110.0f});
    ui.AddImage(knob, {1.0f, 1.0f, 1.0f, 0.92f}, "circle");
    auto& joy = base.AddComponent<FloatingJoy>();
    joy.Knob = knob.GetComponent<engine::RectTransform>();

    auto& view = canvas.AddComponent<FloatingJoyView>();
    view.joystick = &stick;
    view.display = &joy;
    view.visual = &base;
    refs.joystick = &stick;
    refs.floatingJoy = &joy;
}

}  // namespace

VehicleRefs BuildVehicle(engine::Scene& scene, GameManager& director) {
    VehicleRefs refs;
    BuildJoystick(scene, refs);

    // The vehicle: the root moves, the model turns.
    engine::GameObject& root = scene.CreateGameObject("Vehicle");
    root.tag = "Player";
    PlayerScript& player = root.AddComponent<PlayerScript>();
    root.AddComponent<LevelTimer>();
    engine::GameObject& model = scene.CreateGameObject("Model", &root.transform());
    auto& animator = model.AddComponent<engine::Animator>();
    engine::GameObject& car = BuildCarModel(scene, &model.transform());

    // The magnet on the roof: its own box meets the drop area, the sphere below picks parts up.
    engine::GameObject& magnetGo = scene.CreateGameObject("Magnet", &model.transform());
    magnetGo.transform().SetLocalPosition(kMagnetOnRoof);
    auto& box = magnetGo.AddComponent<engine::BoxCollider>();
    box.SetCenter({0.0f, -0.6f, 0.2f});
    box.SetSize({1.6f, 1.4f, 2.3f});
    Magnet& magnet = magnetGo.AddComponent<Magnet>();

    engine::GameObject& heads = scene.CreateGameObject("Heads", &magnetGo.transform());
    heads.transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    engine::GameObject& head1 = BuildMagnetHead(scene, &heads.transform(), "Magnet1");
    engine::GameObject& head2 = BuildMagnetHead(scene, &heads.transform(), "Magnet2");
    head2.transform().SetLocalPosition({-0.675f, 0.0f, 0.0f});
    head2.transform().SetLocalRotation(engine::Transform::Euler({0.0f, 0.0f, 16.2f}));
    head2.transform().SetLocalScale(glm::vec3(0.6f));
    head1.transform().SetLocalScale(glm::vec3(0.6f));

    engine::GameObject& carried = scene.CreateGameObject("Carried", &magnetGo.transform());
    carried.transform().SetLocalPosition(kCarriedAt);

    engine::GameObject& pickUp = scene.CreateGameObject("PickUp", &carried.transform());
    pickUp.tag = "Magnet";
    auto& sphere = pickUp.AddComponent<engine::SphereCollider>();
    sphere.SetCenter(kPickUpCentre);
    sphere.SetRadius(kPickUpRadius);
    sphere.SetIsTrigger(true);

    // The lightning hangs from a mount, so the places the magnet gives it for the two larger forms
    // (over both heads, around the crane's top) land on this model.
    engine::GameObject& mount = scene.CreateGameObject("LightningMount", &magnetGo.transform());
    mount.transform().SetLocalPosition(kLightningMount);
    engine::GameObject& lightning = BuildLightning(scene, &mount.transform(), "Lightning", 0.75f, 6);
    lightning.transform().SetLocalPosition(glm::vec3(0.0f, 1.2f, 0.0f) - kLightningMount);
    lightning.transform().SetLocalRotation(engine::Transform::Euler({90.0f, 0.0f, 0.0f}));
    lightning.transform().SetLocalScale(glm::vec3(1.2f));

    engine::GameObject* armTip = nullptr;
    engine::GameObject& crane = BuildCraneTruck(scene, &magnetGo.transform(), -kMagnetOnRoof, armTip);

    magnet.parentCollected = &carried;
    magnet.magnet = &pickUp;
    magnet.particleObject = &lightning;
    magnet.magnet1 = &head1;
    magnet.magnet2 = &head2;
    magnet.vehicle = &crane;
    magnet.player = &car;
    magnet.vehicleArm = armTip;
    magnet.color1 = palette::kLightning;
    magnet.color2 = {1.0f, 0.35f, 0.3f, 1.0f};
    magnet.maxCollectable = director.initCapacity;
    magnet.lightningParticles.push_back(&BuildSparks(scene, &head1.transform(), "Sparks1"));
    magnet.lightningParticles.push_back(&BuildSparks(scene, &head2.transform(), "Sparks2"));
    if (armTip) magnet.lightningParticles.push_back(&BuildSparks(scene, &armTip->transform(), "SparksArm"));
    for (auto& l : magnet.lightningParticles) l->transform().SetLocalPosition({0.0f, 1.1f, 0.0f});
    head2.SetActive(false);
    crane.SetActive(false);

    // The burst of a Power purchase.
    engine::GameObject& powerGo = scene.CreateGameObject("BuyPower", &root.transform());
    powerGo.transform().SetLocalPosition({0.0f, 1.2f, 0.0f});
    auto& burst = powerGo.AddComponent<engine::ParticleSystem>();
    burst.maxParticles = 60;
    burst.bursts = {{0.0f, 40}};
    burst.startColor = palette::kCraneYellow;
    burst.startSpeed = {3.0f, 6.0f};
    burst.startSize = {0.15f, 0.35f};
    burst.gravityModifier = 0.8f;

    AddDriveAnimation(animator);
    player.model = &model.transform();
    player.magnet = &magnetGo;
    player.animator = &animator;
    player.buyPower = &burst;
    player.joystick = refs.joystick;

    // The goal arrow hovers ahead of the vehicle.
    engine::GameObject& arrowRoot = scene.CreateGameObject("QuestPointer");
    QuestPointer& arrow = arrowRoot.AddComponent<QuestPointer>();
    engine::GameObject& arrowModel = BuildGoalArrow(scene, &arrowRoot.transform());
    arrowModel.transform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    arrowModel.SetActive(false);
    arrow.player = &root.transform();
    arrow.arrow = &arrowModel;
    arrow.RotationSpeed = 6.0f;

    // Cameras. The rig on the main camera shows the highest active priority.
    engine::CameraRig* rig = nullptr;
    if (engine::GameObject* mainCam = scene.Find("Main Camera", true)) {
        rig = mainCam->GetComponent<engine::CameraRig>();
        if (!rig) rig = &mainCam->AddComponent<engine::CameraRig>();
    }
    engine::VirtualCamera& intro =
        VirtualCam(scene, "VCam Intro", kIntroCamPriority, 55.0f, 34.0f, {0.0f, 0.0f, 4.0f});
    engine::VirtualCamera& stand =
        VirtualCam(scene, "VCam RobotStand", kStandCamPriority, 32.0f, 19.0f, {0.0f, 1.5f, 0.0f});
    engine::VirtualCamera& follow = VirtualCam(scene, "VCam Player", kPlayerCamPriority, kPlayerCamPitch,
                                               kPlayerCamDistance, {0.0f, 0.0f, kPlayerCamLookAhead});
    engine::VirtualCamera& robotCam =
        VirtualCam(scene, "VCam Robot", kRobotCamPriority, 50.0f, 20.0f, {0.0f, 1.0f, 2.5f});
    robotCam.gameObject().AddComponent<ArenaFraming>();  // robot and nearest enemy both in view
    follow.Follow(&root.transform());
    follow.gameObject().SetActive(false);  // the intro switches it on
    // From the stand to the robot stepping through the arena gate: a quick swoop, since the robot
    // leaves the stand as the blend begins and is in the arena within a second.
    if (rig) rig->customBlends.push_back({&stand, &robotCam, kStandToArenaBlend});

    engine::GameObject& viewrigGo = scene.CreateGameObject("ViewrigController");
    ViewrigController& viewrig = viewrigGo.AddComponent<ViewrigController>();
    viewrig.playerCam = &follow.gameObject();

    director.player = &root;
    director.Joystick = refs.floatingJoy;
    director.playerCam = &follow;
    director.virtualCamera = &stand;
    director.vCam2 = &intro;
    director.vCamRobot = &robotCam;

    // The scene's positioner: the stand camera's target, moved by the level's marker.
    engine::GameObject& standGo = scene.CreateGameObject("RobotStandTarget");
    RobotPositioner& positioner = standGo.AddComponent<RobotPositioner>();
    positioner.isRobot = true;
    stand.Follow(&standGo.transform());
    intro.Follow(&standGo.transform());

    // Particle pools are made now, not when a form first shows its sparks during play.
    std::vector<engine::ParticleSystem*> systems;
    root.GetComponentsInChildren(systems, true);
    for (engine::ParticleSystem* ps : systems) ps->Emit(0);

    refs.vehicle = &root;
    refs.player = &player;
    refs.magnet = &magnet;
    refs.arrow = &arrow;
    refs.standTarget = &positioner;
    refs.viewrig = &viewrig;
    refs.introCam = &intro;
    refs.standCam = &stand;
    refs.playerCam = &follow;
    refs.robotCam = &robotCam;
    return refs;
}

}  // namespace game::content
