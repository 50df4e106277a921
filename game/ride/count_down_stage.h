#pragma once
// The ride's start countdown object ("StartCountDown", inactive until the countdown): its
// StartCountDownAnimator with the off-screen stage, the digit models 5 to 1 and the raw image that
// shows the stage's picture in the middle of the screen, above the ride's screens.
//
// The stage ("CountDownStage", an inactive template under the object): a camera drawing only the
// layer "RenderToTexture" into a kCountDownPictureSize-pixel square texture on a clear background,
// looking along +z at its child "PosMarker" 6 m away. The digits ("Digit_5" .. "Digit_1", inactive
// templates) are seven-segment figures 2 m high facing the camera: bright faces on darker blocks.
// Main thread only.
namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

/// Pixels per side of the stage's picture.
inline constexpr int kCountDownPictureSize = 256;

/// Makes the countdown object under `parent` (inactive) and returns it.
eng::GameObject* BuildStartCountDown(eng::Transform* parent);

}  // namespace game
