#pragma once
// The stand-in engine's map URL as LoadMap receives it: only the map's name matters to the stand-in.
namespace standin {

struct MapUrl {
    const char* map;
};

}  // namespace standin
