#pragma once

// How an image button or an image view fits its image into its bounds.
enum class NSImageScaling { proportionallyDown, axesIndependently, none, proportionallyUpOrDown };
