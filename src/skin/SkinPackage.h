// Getting a skin onto the disk: a settings request names a skin file, a ZIP
// package or a web address; packages are unpacked into the data folder's
// "skins" folder, downloads land there too.
#pragma once

#include "support/Text.h"

namespace qx {

// The download of one address into one file (the web-download routine).
struct ISkinDownloader {
  virtual ~ISkinDownloader() = default;
  virtual bool Download(const String& url, const String& file) = 0;
};

// The file name of a skin address: the part after the last "/" up to the
// first "?" or "#". Empty when nothing usable is left (no name, or a name that
// is no plain file name).
String SkinFileNameFromUrl(StringView url);

// Where a skin named without a drive is looked for: the current skin's folder
// when it exists, else the program's "skins" folder when that exists, else
// nowhere (empty). The open dialog starts there too.
String SkinDialogFolder(const String& skinName, const String& exeFolder);

// The skin file that a settings request's parameter names. A web address is
// downloaded into downloadFolder (an older file of the same name is deleted
// first); the result is empty when no file arrived. Any other text gets
// ".skn" appended unless it ends in ".skn" or ".zip", and is taken as it is
// when it holds ":\", else inside dialogFolder. A name with a folder part
// that is not there is then taken as the settings store skin names, below
// the program's folder ("skins\dark.skn", "$H$\skins\dark.skn"), when that
// file exists. Folders end with a separator.
String ResolveSkinRequest(const String& param, const String& dialogFolder, const String& exeFolder,
                          const String& downloadFolder, ISkinDownloader& downloader);

String SkinNotFoundMessage(const String& name);
String SkinUnreadableMessage(const String& name);

struct TSkinZipResult {
  String skinFile;  // downloadFolder + the last ".skn" entry; empty on failure
  String error;     // the message for the user, empty on success
  int extracted = 0;
};

// Unpacks every entry of the archive into downloadFolder (sub-folders are
// created). Entries whose names would leave that folder are skipped, as are
// encrypted ones and those of unknown compression.
TSkinZipResult ExtractSkinZip(const String& zipFile, const String& downloadFolder);

// The skin file a resolved request comes to, ready to apply: a missing file,
// a package without a skin and a skin that cannot be read each give the
// user's message instead. Packages are unpacked into downloadFolder.
TSkinZipResult PrepareSkinFile(const String& file, const String& downloadFolder);

}  // namespace qx
