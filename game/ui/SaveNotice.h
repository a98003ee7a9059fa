// SaveNotice: the menu's one line about the save (progress restored from the backup, started over,
// or not being saved), shown only while SA::SaveNotice() has something to say.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

namespace game {

class SaveNotice : public engine::Component {
public:
    engine::Ref<engine::GameObject> box;  // the strip that holds the line; hidden when all is well
    engine::Ref<engine::Text> label;      // the line itself

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void Show();
    int shownVersion_ = -1;  // the SA::saveState version on screen
};

}  // namespace game
