#pragma once

// Without members: the product's texts are written where they are used.
namespace Constants {
namespace ProductInfo {}
}  // namespace Constants
