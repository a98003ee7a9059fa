// FakePlayer: gives an enemy robot a random human name and flag for its name tag and registers its
// row on the ranking board. It sits on the enemy's scene object, beside its Robot.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class Image;
class Random;
class Text;
}  // namespace engine

namespace game {

class RankingList;

class FakePlayer : public engine::Component {
public:
    // The default opponent names: 20 entries, one of them twice, unless the arena's data gave others.
    static const std::vector<std::string>& DefaultNames();
    // Replaces the default names for robots made from now on (the arena's data; empty: the built-in).
    static void SetDefaultNames(std::vector<std::string> names);

    std::vector<std::string> fakePlayerNames = DefaultNames();
    std::vector<std::string> fakePlayerFlags;  // sprite names of flag pictures; may be empty
    engine::Ref<engine::Image> flagImage;      // may be absent
    engine::Ref<engine::Text> nameText;        // may be absent
    std::string randomName;                    // the name drawn at the first frame

    // The name drawn for a new enemy: none of the names already on `board` (the enemies of this
    // arena) while `names` has others; `names` must not be empty.
    static const std::string& DrawName(const std::vector<std::string>& names, const RankingList* board,
                                       engine::Random& random);

    void Start() override;
};

}  // namespace game
