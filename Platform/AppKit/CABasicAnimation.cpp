#include "Platform/AppKit/CABasicAnimation.h"

CABasicAnimation CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    CABasicAnimation animation;
    animation.keyPath = std::move(keyPath);
    return animation;
}
