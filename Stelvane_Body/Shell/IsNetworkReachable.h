#pragma once

// Whether the machine reaches IPv4 networks directly: the reachability flags
// of 0.0.0.0 are exactly "reachable". A network that needs a connection made
// first (or anything else flagged) counts as unreachable.
bool isNetworkReachable();
