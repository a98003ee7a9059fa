// ConnectionChecker: watches the device's internet reachability each frame and raises onConnection
// while online, and onNoConnection every showInSeconds of game time while offline.
#pragma once

#include <cstdint>

#include "engine/core/Core.h"

namespace game {

class ConnectionChecker : public engine::Component {
public:
    // The latest checker created; cleared when it is destroyed.
    static ConnectionChecker* instance;

    bool connection = false;          // run time: reachable at the last check
    std::int32_t showInSeconds = 30;  // seconds offline between two onNoConnection; <= 0: every offline frame
    engine::Event<> onConnection;     // every frame while online
    engine::Event<> onNoConnection;   // after each showInSeconds offline
    float t = 0.0f;                   // run time: game seconds offline since the last onNoConnection

    // Refreshes `connection` from the device (reachability of any kind).
    void CheckConnection();
    // Raise their event when the state matches.
    void Connection();
    void NoConnection();

    void Awake() override { instance = this; }
    void OnDestroy() override;
    void Update() override;
};

}  // namespace game
