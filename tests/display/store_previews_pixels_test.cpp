// The store's 3D previews as the player sees them: drawn by the real GL renderer over the store
// panel, each preview's rectangle holds a model, not just the panel behind it. Needs an X server
// ($DISPLAY or a private Xvfb), else skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/gameplay_scene.h"
#include "game_flow/game_manager.h"
#include "platform/device.h"
#include "platform/scene_render.h"
#include "platform/ui.h"
#include "shop/store.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"
#include "support/test_renderer.h"

namespace fl {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class StorePreviewsPixelsTest : public fl::testing::PixelTest<kWidth, kHeight> {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        if (IsSkipped()) return;
        WriteSaved(keys::Level, 3);
        WriteSaved(keys::Coins, 10000);
        WriteSaved(keys::Hands, "000300");
        WriteSaved(keys::Shapes, "010000");
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        Run(0.2);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        store = gm->ui_Store->GetComponent<Store>();
        gm->ShowStore();
        Frames(2);
    }

    RgbaImage Draw() {
        RenderList list;
        BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
        return PixelTest::Draw(list);
    }

    // The share of the pixels inside `view`'s rectangle that are far from `background`.
    double ShareUnlike(const RgbaImage& img, const Ref<GameObject>& view, Color background) {
        std::optional<UiRect> r = ScreenRectOf(*view, Screen::width(), Screen::height());
        EXPECT_TRUE(r.has_value());
        if (!r) return 0;
        int differing = 0, total = 0;
        for (int y = static_cast<int>(r->y); y < static_cast<int>(r->y + r->height); ++y)
            for (int x = static_cast<int>(r->x); x < static_cast<int>(r->x + r->width); ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const glm::u8vec4 p = img.At(x, y);
                const int d = std::abs(p.r - static_cast<int>(background.r * 255)) +
                              std::abs(p.g - static_cast<int>(background.g * 255)) +
                              std::abs(p.b - static_cast<int>(background.b * 255));
                ++total;
                if (d > 40) ++differing;
            }
        return total ? static_cast<double>(differing) / total : 0;
    }

    GameManager* gm = nullptr;
    Store* store = nullptr;
};

// The stage behind the store's previews and the card behind the use-now ones.
const Color kStage(1, 0.93f, 0.85f);
const Color kCard(1, 0.96f, 0.9f);

TEST_F(StorePreviewsPixelsTest, EachPreviewShowsAModelOverItsPanel) {
    ASSERT_TRUE(store->showingHands);
    EXPECT_GT(ShareUnlike(Draw(), store->ui_ShowHand3D, kStage), 0.05) << "hands tab";

    store->UnlockWithCash(0);
    Frames(1);
    ASSERT_TRUE(store->ui_useNowPanel->activeInHierarchy());
    EXPECT_GT(ShareUnlike(Draw(), store->ui_useHand3D, kCard), 0.05) << "use-now, a hand";
    store->SkipUse();

    store->ShowShapePanel();
    Frames(1);
    EXPECT_GT(ShareUnlike(Draw(), store->ui_ShowImage3D, kStage), 0.05) << "shapes tab";

    store->UnlockWithCash(0);
    Frames(1);
    ASSERT_TRUE(store->ui_useNowPanel->activeInHierarchy());
    EXPECT_GT(ShareUnlike(Draw(), store->ui_useImage3D, kCard), 0.05) << "use-now, a shape";
}

TEST_F(StorePreviewsPixelsTest, APreviewRectangleWithNoModelShownIsJustThePanel) {
    // The same measure on a rectangle whose models are all hidden: what the check above rules out.
    for (int k = 0; k < store->ui_ShowHand3D->transform().childCount(); ++k)
        store->ui_ShowHand3D->transform().GetChild(k)->gameObject().SetActive(false);
    EXPECT_LT(ShareUnlike(Draw(), store->ui_ShowHand3D, kStage), 0.01);
}

}  // namespace
}  // namespace fl
