/*
 * Turns objects each frame by speed times frame time, keeping degrees per second steady.
 */
#include "movement/rotate_model.h"

#include "platform/time.h"

namespace fl {

void RotateModel::Update() { transform().Rotate(rotaionAngles * speed * Time::deltaTime()); }

void RotateSprite::Update() { transform().Rotate(Vec3(0, 0, speed * Time::deltaTime())); }

}  // namespace fl
