/*
 * Hides an ad object as it is enabled, unless it is fixed or the saved value is nonzero; a missing
 * value counts as 0.
 */
#include "game_flow/in_game_ads.h"

#include "startup/saved_keys.h"

namespace fl {

void InGameAds::OnEnable() {
    if (ReadSaved(keys::InGameAd, 0) == 0 && !isFixed) gameObject().SetActive(false);
}

}  // namespace fl
