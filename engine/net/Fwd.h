/*
 * Forward declarations of the network types; the scoped enums have int as their underlying type.
 */
#pragma once

namespace engine {
class Network;
class PartialFile;
class Reachability;
class WebRequest;
struct WebRequestState;
struct WebTimeouts;
enum class WebResult;
enum class NetworkReachability;
}  // namespace engine
