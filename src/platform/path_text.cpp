#include "platform/path_text.h"

namespace {

// Appends as much of the piece as fits; false when some of it was cut.
bool AppendPiece(PathText &path, size_t &length, const char *piece)
{
    for (; *piece != '\0'; ++piece) {
        if (length == PATH_TEXT_LENGTH)
            return false;
        path[length++] = *piece;
        path[length] = '\0';
    }
    return true;
}

} // namespace

bool JoinPath(PathText &joined, const char *directory, const char *fileName)
{
    const char separator[] = {PATH_SEPARATOR, '\0'};
    size_t length = 0;
    joined[0] = '\0';
    return AppendPiece(joined, length, directory) && AppendPiece(joined, length, separator) &&
           AppendPiece(joined, length, fileName);
}
