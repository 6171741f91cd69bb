/*
 * Saves a bitmap as JPEG through a temporary file, which replaces the target only after
 * compression and flushing succeed. Compress drives the JPEG library with a setjmp/longjmp error
 * exit, and turns each blue-green-red row into red-green-blue in a buffer the caller allocates
 * once.
 */
#include "edit/JpegFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace quadrel {
namespace {

// The library reports errors by a call that must not return: jump back to SaveJpeg.
struct ErrorJump {
  // Must stay the first member: ErrorExit turns the library's pointer to it back into the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void ErrorExit(j_common_ptr info) {
  auto* jump = reinterpret_cast<ErrorJump*>(info->err);
  std::longjmp(jump->back, 1);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Compresses into f; false when the library gave up. No C++ object with a
// destructor lives across the jump.
bool Compress(const Bitmap24& bitmap, std::FILE* f, int quality, std::vector<uint8_t>& row) {
  jpeg_compress_struct info{};
  ErrorJump error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = ErrorExit;
  // After a library error, longjmp lands here with 1, and destroying the object frees the
  // library's memory.
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(bitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* bgr = bitmap.Row(static_cast<int>(info.next_scanline));
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Rows are stored blue, green, red; the library is told RGB, so the outer two bytes swap.
      row[3 * x] = bgr[3 * x + 2];
      row[3 * x + 1] = bgr[3 * x + 1];
      row[3 * x + 2] = bgr[3 * x];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool SaveJpeg(const Bitmap24& bitmap, const std::string& fileName, int quality) {
  if (bitmap.Empty()) return false;
  // Writing goes to name.part, so a failed save never leaves a partial file under the target name.
  const std::string temp = fileName + ".part";
  std::vector<uint8_t> row(static_cast<std::size_t>(bitmap.Width()) * 3);
  bool ok = false;
  {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(temp.c_str(), "wb"));
    if (!f) return false;
    ok = Compress(bitmap, f.get(), std::clamp(quality, 1, 100), row) && std::fflush(f.get()) == 0 &&
         !std::ferror(f.get());
  }
  if (ok && std::rename(temp.c_str(), fileName.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace quadrel
