#pragma once
// The gameplay scene's screen UI, one builder per part: the HUD under "Canvas/GameplayUI", the
// boost row along its bottom, the frame-rate label, and every panel. Each builder takes the
// screen canvas (or the head, for what rides on it) and hands what it makes to the game manager.
// A new panel is one more builder here, called from BuildGameplayScene in the order it should
// be created (later created draws on top).
namespace fl {

class World;
class Transform;
class GameObject;
class GameManager;
class SnakeController;

// GameplayUI: the level bar, the coin counter, the swipe hints and the buttons along the top.
void BuildHud(World& w, Transform& canvas, GameManager& gm);
// The magnet, speed, score and shield buttons at the bottom of GameplayUI, and the particles on
// the head that the paid boosts play.
void BuildBoostRow(World& w, GameManager& gm, GameObject& head);
void BuildFpsMeter(World& w, Transform& canvas, SnakeController& snake);

// Full-screen panels, hidden until the game shows them.
void BuildSettingPanel(World& w, Transform& canvas, GameManager& gm);
void BuildStorePanel(World& w, Transform& canvas, GameManager& gm);
void BuildLevelFailPanel(World& w, Transform& canvas, GameManager& gm);
void BuildBonusPlayPanel(World& w, Transform& canvas, GameManager& gm);
void BuildWinMultiplierPanel(World& w, Transform& canvas, GameManager& gm);
void BuildUnlockShapePanel(World& w, Transform& canvas, GameManager& gm);
void BuildClaimDonutPanel(World& w, Transform& canvas, GameManager& gm);
void BuildDrawPanel(World& w, Transform& canvas, GameManager& gm);
void BuildNoInternetPanel(World& w, Transform& canvas, GameManager& gm);
void BuildDailyRewardPanel(World& w, Transform& canvas, GameManager& gm);
void BuildExitPanel(World& w, Transform& canvas, GameManager& gm);
// The face ending's two result panels (ingredients, candies), on the head.
void BuildResultPanels(World& w, Transform& canvas, SnakeController& snake);

}  // namespace fl
