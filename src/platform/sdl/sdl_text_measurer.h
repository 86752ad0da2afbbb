#pragma once
// Text measured with SDL_ttf, exactly as the GL text cache renders it (same fonts, same calls for
// one line and for wrapped text), but into nothing: no window, no GL, so tests and the sim can
// measure labels too.
#include <map>
#include <string>
#include <utility>

#include "platform/ui_layout_check.h"

namespace fl {

class SdlTextMeasurer : public TextMeasurer {
public:
    // Without paths: the fonts the renderer draws with.
    SdlTextMeasurer();
    SdlTextMeasurer(std::string regularPath, std::string boldPath);
    ~SdlTextMeasurer() override;
    SdlTextMeasurer(const SdlTextMeasurer&) = delete;
    SdlTextMeasurer& operator=(const SdlTextMeasurer&) = delete;

    std::optional<Vec2> Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth) override;
    std::string why() const override { return why_; }

private:
    void* Font(int pixelSize, bool bold);
    std::string paths_[2];  // regular, bold; either stands in for the other
    bool exists_[2] = {false, false};
    bool started_ = false;
    std::string why_;
    std::map<std::pair<int, int>, void*> fonts_;
};

}  // namespace fl
