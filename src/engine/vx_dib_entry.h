#pragma once

// TDibEntry: one picture of a scene's picture list. It holds the picture, or
// only where to find it: a position in the kept-open scene file, or the name of
// an external ".kqi" picture file in the scene's folder.
//
// Entry record in the scene file (little-endian):
//   u32 position of the data (this header + 9; ignored when reading),
//   u32 size of the data, u8 flags (bit 0 LoadWhenUsed, bit 1 StoredInFile),
//   then the data: for StoredInFile u16 N and N UTF-16 units (the name and a
//   zero unit, N at most 256), otherwise the picture's DEX record.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDibObject;
class TStream;
class TVXScene;

class TDibEntry {
public:
    // Pictures of fewer pixels than this are stored with the small-picture
    // quality, larger ones with the large-picture quality (both 100).
    static constexpr int64_t LargePicturePixels = 409600;
    static constexpr uint16_t SmallPictureQuality = 100;
    static constexpr uint16_t LargePictureQuality = 100;
    static constexpr int32_t MaxNameUnits = 256;

    TDibEntry();
    ~TDibEntry();
    TDibEntry(const TDibEntry&) = delete;
    TDibEntry& operator=(const TDibEntry&) = delete;

    TVXScene* Parent() const { return FParent; }
    void SetParent(TVXScene* scene) { FParent = scene; }

    // Reads the record at the stream's position. Raises EReadError when the
    // record is cut short or its size runs past the end of the stream; after
    // it the stream stands at Position + Size.
    void LoadFromStream(TStream& f);
    // Writes the record (header patched after the data). Raises EWriteError.
    void SaveToStream(TStream& f);
    // Reads the picture from f at its position (an external picture from its
    // file) when none is present; the read is bounded by Size.
    void LoadDibFromStream(TStream& f);
    // Writes the data part and sets Size.
    void SaveDibToStream(TStream& f);
    // Reads the picture from the scene's kept-open file when it was read from
    // one and is not in memory.
    void Reload();
    // Reload from a given stream (the scene file): the data at Position, Size
    // bytes, refused when they pass the stream's end. Never raises.
    void ReloadFrom(TStream& f);
    // Frees a load-when-used picture (not while designing).
    void Remove();
    // Frees the picture unless it was put in by Replace or the scene is designed.
    void Clean();
    void Replace(std::unique_ptr<TDibObject> dib);
    bool IsValid() const { return !(StoredInFile && Filename.isEmpty()); }
    void Scale(float scale);
    // Loads the external file when it exists beside the scene file.
    bool Recheck();
    // The external picture, or the 50 x 50 placeholder when its file is missing.
    void LoadExternalDib();
    // Writes the external picture file when it does not exist yet.
    void SaveExternalDib();
    // Makes sure the picture is in memory (saving needs it); false when it
    // cannot be read.
    bool EnsureLoaded();

    TDibObject* Dib() const { return FDib.get(); }
    void SetDib(std::unique_ptr<TDibObject> dib);
    std::unique_ptr<TDibObject> TakeDib();
    // Size of the picture's DEX form at quality 100; 0 without a picture.
    uint32_t DibSize() const;
    bool HasReplaced() const { return FHasReplaced; }

    uint32_t Position = 0;
    uint32_t Size = 0;
    bool LoadWhenUsed = true;
    bool StoredInFile = false;
    QString Filename;

private:
    // The external file's full name, or empty when the name is not a plain
    // file name (logged) or the scene has no folder.
    QString ExternalPath() const;
    // A picture from Size bytes at f's position; f is left at the end of the
    // data whatever the picture reader consumed.
    void ReadPicture(TStream& f);

    TVXScene* FParent = nullptr;
    bool FHasReplaced = false;
    // The picture is the placeholder of a missing external file; it is never
    // written out as that file.
    bool FIsPlaceholder = false;
    std::unique_ptr<TDibObject> FDib;
};

// The 50 x 50 picture shown for a missing external picture.
std::unique_ptr<TDibObject> MakePlaceholderDib();

} // namespace mirelo
