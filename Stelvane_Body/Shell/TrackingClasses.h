#pragma once

// Without members: each analytics name is written where its event is sent.
namespace TrackingClasses {
namespace Events {}
namespace Params {}
namespace View {}
namespace Value {}
namespace Action {}
}  // namespace TrackingClasses
