#include "game/ride/map_marker.h"

#include "engine/core/type_registry.h"

KV_COMPONENT(game::MapMarker, "MapMarker");
