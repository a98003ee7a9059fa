// Background colour holder: one instance per scene, colour changes over a second of game time that
// never fight, and the instance cleared with its holder.
#include "engine/motion/TweenSystem.h"
#include "fit_fixture.h"
#include "game/ui/CanvasColor.h"

namespace fittest {
namespace {

using game::CanvasColor;

constexpr glm::vec4 kStart{0.9f, 0.5f, 0.2f, 1.0f};
constexpr glm::vec4 kEnd{0.1f, 0.3f, 0.8f, 1.0f};

class CanvasColorTest : public FitTest {
protected:
    // Fills the holder's fields before the SetActive(true) call, so both colours and the image are
    // in place when the object is switched on. The image begins white, equal to neither end
    // colour, so a change to either one shows.
    CanvasColor& MakeHolder() {
        engine::GameObject& go = MakeImage(glm::vec4(1.0f));
        CanvasColor& holder = go.AddComponent<CanvasColor>();
        holder.startColor = kStart;
        holder.endColor = kEnd;
        holder.image = go.GetComponent<engine::Image>();
        go.SetActive(true);
        return holder;
    }
};

void ExpectColor(const glm::vec4& actual, const glm::vec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "channel " << i;
}

// The first holder keeps the instance at once, but the second component goes only when a frame
// runs. Its object is fetched beforehand because the reference to the component dangles after that
// frame.
TEST_F(CanvasColorTest, SecondHolderRemovesItself) {
    CanvasColor& first = MakeHolder();
    EXPECT_EQ(CanvasColor::Instance, &first);
    CanvasColor& second = MakeHolder();
    engine::GameObject& secondObject = second.gameObject();
    EXPECT_EQ(CanvasColor::Instance, &first);
    Frames(1);
    EXPECT_EQ(secondObject.GetComponent<CanvasColor>(), nullptr);
    EXPECT_NE(secondObject.GetComponent<engine::Image>(), nullptr) << "only the component goes";
    EXPECT_EQ(CanvasColor::Instance, &first);

    eng_->Destroy(first.gameObject());
    Frames(1);
    EXPECT_EQ(CanvasColor::Instance, nullptr);
}

TEST_F(CanvasColorTest, MovesTakeOneSecondAndTheLatestWins) {
    engine::TweenSystem::Install(*eng_);
    CanvasColor& holder = MakeHolder();
    engine::Image& image = *holder.image;
    holder.MoveStart();
    Frames(32);
    EXPECT_GT(glm::distance(image.color(), kStart), 0.01f) << "still on the way at half a second";
    Frames(33);
    ExpectColor(image.color(), kStart);

    holder.MoveStart();
    Frames(16);
    holder.MoveEnd();  // changes its mind: the first change stops
    Frames(66);
    ExpectColor(image.color(), kEnd);
}

TEST_F(CanvasColorTest, WithoutTweenServiceTheColourIsSetAtOnce) {
    CanvasColor& holder = MakeHolder();
    holder.MoveEnd();
    ExpectColor(holder.image->color(), kEnd);
    holder.image = nullptr;
    holder.MoveStart();  // no image: nothing happens
    Frames(1);
}

}  // namespace
}  // namespace fittest
