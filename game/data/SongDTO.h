#pragma once
#include <string>

/// One song of the song list: its file base name and where its files are downloaded from.
/// `_linkLayer` holds "{0}" where the layer number (1 to 4) goes.
struct SongDTO {
  std::string _name;
  std::string _linkFull;
  std::string _linkLayer;
};
