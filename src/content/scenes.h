#pragma once
// Every scene of the build, by build index:
//   0 boot (services, sound, the loading screen)   1 gameplay
//   2 relay into the gameplay scene                 3 restart loading screen
//   4 level-generator preview: not part of the game's flow. It lays out a track from one record
//     of the level data file so a person can look at it (the sim's "generate" key starts here).
namespace fl {
class World;
inline constexpr int kGeneratorPreviewScene = 4;
void RegisterGameScenes(World& world);

// The preview scene's parts, in the numbers the level data file is written for:
//   3 floor holders with 4, 10 and 10 pieces; 6 machine kinds with 3 copies each;
//   36 "Spawn", 16 "ObstaclePoints" and 30 "BodyPoints" points; 4 obstacle, 5 gate and 6
//   loose-donut templates.
void BuildGeneratorPreview(World& world);
// The record number the preview builds (1-based; default 1).
void SetGeneratorPreviewLevel(int levelNumber);
}  // namespace fl
