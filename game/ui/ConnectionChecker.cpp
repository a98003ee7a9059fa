/*
 * Polls reachability every frame and turns it into events: the online one at once, the offline one
 * after enough game time has added up.
 */
#include "game/ui/ConnectionChecker.h"

#include "engine/platform/Platform.h"

namespace game {

ConnectionChecker* ConnectionChecker::instance = nullptr;

void ConnectionChecker::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ConnectionChecker::CheckConnection() {
    connection = engine().platform().InternetReachable();
}

void ConnectionChecker::Connection() {
    if (connection) onConnection.Raise();
}

void ConnectionChecker::NoConnection() {
    if (!connection) onNoConnection.Raise();
}

void ConnectionChecker::Update() {
    CheckConnection();
    if (connection) {
        // An online frame restarts the wait, so separate short dropouts do not add up to a report.
        t = 0.0f;
        Connection();
        return;
    }
    t += engine().time().deltaTime();
    if (t >= static_cast<float>(showInSeconds)) {
        t = 0.0f;
        NoConnection();
    }
}

}  // namespace game
