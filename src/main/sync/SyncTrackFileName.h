// The file name of a track: "sync_" + name + ".track", the name as it stands. A name
// that cannot stand in a file name directly in the sync directory (it holds "/", "\"
// or a control character) is written with "%" and two hexadecimal digits for each such
// byte and for "%" itself; a name too long for a file name even so is cut and ends in
// "%%" and a hash of the whole name. Either way the mapping goes both ways without a
// clash: a file is one track, and a track one file.
#pragma once

#include <string>

// What stands between "sync_" and ".track" in the track's file name.
std::string sync_track_file_part(const std::string &name);

// The track whose file name part this is. False for a part that no track's file has
// under this naming (a byte that is always escaped stands in it as it is) and for the
// cut part of a long name, which cannot be read back to its name: such a file is read
// when the demo asks for the track by name.
bool sync_track_name_of_file_part(const std::string &part, std::string &name);
