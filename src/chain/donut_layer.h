#pragma once
// Which decorations one donut carries. Shared by pointer, so a replacement donut can take over
// the very record of the donut it replaces.
#include <memory>

namespace fl {

class DonutLayer {
public:
    bool hasBottomJuice = false;
    bool hasTopJuice = false;
    bool hasNuts = false;
    bool hasStrawberry = false;
    bool hasStrawberryCream = false;
    bool hasBunties = false;
    bool hasSprinkles = false;
    bool hasCherry = false;
    bool hasBanana = false;
    bool hasPine = false;
    bool hasPlate = false;

    DonutLayer() = default;
    // Pine comes before banana here, unlike the fields; each goes to its namesake.
    DonutLayer(bool bottomJuice, bool topJuice, bool nuts, bool strawberry, bool strawberryCream,
               bool bunties, bool sprinkles, bool cherry, bool pine, bool banana, bool plate)
        : hasBottomJuice(bottomJuice), hasTopJuice(topJuice), hasNuts(nuts), hasStrawberry(strawberry),
          hasStrawberryCream(strawberryCream), hasBunties(bunties), hasSprinkles(sprinkles),
          hasCherry(cherry), hasBanana(banana), hasPine(pine), hasPlate(plate) {}
    DonutLayer(const DonutLayer&) = default;
    DonutLayer& operator=(const DonutLayer&) = default;

    // The eleven flags with their field names, in field order (the sim dump lists them so).
    template <class F>
    void ForEachFlag(F&& f) const {
        f("hasBottomJuice", hasBottomJuice);
        f("hasTopJuice", hasTopJuice);
        f("hasNuts", hasNuts);
        f("hasStrawberry", hasStrawberry);
        f("hasStrawberryCream", hasStrawberryCream);
        f("hasBunties", hasBunties);
        f("hasSprinkles", hasSprinkles);
        f("hasCherry", hasCherry);
        f("hasBanana", hasBanana);
        f("hasPine", hasPine);
        f("hasPlate", hasPlate);
    }
};

using DonutLayerRef = std::shared_ptr<DonutLayer>;

}  // namespace fl
