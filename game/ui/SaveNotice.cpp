#include "game/ui/SaveNotice.h"

#include "game/frame/SA.h"

namespace game {

void SaveNotice::OnEnable() {
    Show();
}
void SaveNotice::Start() {
    Show();
}

// A save can fail while the menu is up; the version changes only then, so steady frames do nothing.
void SaveNotice::Update() {
    if (shownVersion_ != SA::saveState.version) Show();
}

void SaveNotice::Show() {
    engine::GameObject* b = box.get();
    if (!b) return;  // not wired yet (enabled while the scene is being built)
    shownVersion_ = SA::saveState.version;
    const char* notice = SA::SaveNotice();
    const bool any = notice[0] != '\0';
    if (engine::Text* t = label.get(); t && any && t->text() != notice) t->SetText(notice);
    if (b->activeSelf() != any) b->SetActive(any);
}

}  // namespace game
