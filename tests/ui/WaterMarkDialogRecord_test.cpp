// What Ok, Cancel and closing leave in the job record, and the list commands
// that lead there, driven through the dialog's widgets.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QSlider>
#include <QSpinBox>
#include <filesystem>
#include <functional>
#include <sstream>

#include "WaterMarkDialogFixture.h"
#include "ui/LayerListBox.h"
#include "ui/RangeSlider.h"

namespace quadrel {
namespace {

using test::WaterMarkDialogTest;

// The fields of a job the dialog may write, as one text.
std::string RecordText(const TlvFilesRecord& job) {
  // Putting every written field into one string lets a single EXPECT_EQ compare two records at
  // once, and a failure prints both texts. ProcessText and ProcessImage are printed with no
  // separator between them.
  std::ostringstream out;
  out << "effects " << job.Brightness << ' ' << job.Contrast << ' ' << job.Saturation << ' ' << job.Exposure << ' '
      << job.ProcessText << job.ProcessImage << '\n';
  for (const TWmRec& l : job.Layers) {
    out << "kind " << l.Kind << " text '" << l.Text << "' image '" << l.ImageFile << "' text at " << l.TextLeft << ','
        << l.TextTop << ' ' << l.TextWidth << 'x' << l.TextHeight << " o" << l.TextOpacity << " image at "
        << l.ImageLeft << ',' << l.ImageTop << ' ' << l.ImageWidth << 'x' << l.ImageHeight << " o" << l.ImageOpacity
        << " font " << l.Font.Name << ' ' << l.Font.Size << ' ' << l.Font.Style << ' ' << l.Font.Color << " back "
        << l.HasBackColor << ' ' << l.BackColor << " seconds " << l.StartTime << ".." << l.EndTime << '\n';
  }
  return out.str();
}

// A stored text layer with a fixed font, a 90x30 size, opacity 180, a background and seconds 1 to
// 2; only the text and position vary.
TWmRec StoredText(const std::string& text, int left, int top) {
  TWmRec l;
  l.Kind = 0;
  l.Text = text;
  l.Font = {"DejaVu Sans", 20, fsBold, 0xFFFFFF};
  l.TextLeft = left;
  l.TextTop = top;
  l.TextWidth = 90;
  l.TextHeight = 30;
  l.TextOpacity = 180;
  l.HasBackColor = true;
  l.BackColor = 0x000080;
  l.StartTime = 1;
  l.EndTime = 2;
  return l;
}

// Layer order in the vector is the list order the tests index by: text "First" at 10,20; a 100x50
// picture at 500,300 over seconds 0 to 3; text "Third" at 200,100.
TlvFilesRecord JobWithThreeLayers() {
  TlvFilesRecord job;
  job.SourceFile = test::MediaFile("clip_h264_aac.mp4");
  job.Layers.push_back(StoredText("First", 10, 20));
  TWmRec image;
  image.Kind = 1;
  image.ImageFile = test::MediaFile("watermark_100x50.bmp");
  image.ImageLeft = 500;
  image.ImageTop = 300;
  image.ImageWidth = 100;
  image.ImageHeight = 50;
  image.ImageOpacity = 255;
  image.StartTime = 0;
  image.EndTime = 3;
  job.Layers.push_back(image);
  job.Layers.push_back(StoredText("Third", 200, 100));
  return job;
}

TEST_F(WaterMarkDialogTest, OkStoresWhatTheDialogShowsAndCancelOrClosingNothing) {
  using Edit = std::function<void(WinWaterMark&)>;
  using Check = std::function<void(const TlvFilesRecord& before, const TlvFilesRecord& after)>;
  // Compares the whole record text, so any field the dialog touched by mistake shows up in the
  // failure.
  const auto unchanged = [](const TlvFilesRecord& before, const TlvFilesRecord& after) {
    EXPECT_EQ(RecordText(after), RecordText(before));
  };
  // Touches layers, an effect value and the layer count at once, so anything that leaks into the
  // job on Cancel or close is caught.
  const auto changeEverything = [](WinWaterMark& d) {
    d.SelectEntry(0);
    d.DeleteLayer();
    d.EffectSlider(0)->setValue(400);
    d.AddTextLayer();
  };
  const struct {
    const char* name;
    Edit edit;
    bool ok;
    Check check;
  } cases[] = {
      {"Ok without changes", [](WinWaterMark&) {}, true, unchanged},
      {"Cancel after changes", changeEverything, false, unchanged},
      {"closing after changes", [&](WinWaterMark& d) { changeEverything(d); }, false, unchanged},
      {"Ok after deleting the third",
       [](WinWaterMark& d) {
         // Index 2 is "Third", so the expected record is the original with its last layer popped.
         d.SelectEntry(2);
         d.DeleteLayer();
       },
       true,
       [](const TlvFilesRecord& before, const TlvFilesRecord& after) {
         ASSERT_EQ(after.Layers.size(), 2u);
         TlvFilesRecord expected = before;
         expected.Layers.pop_back();
         EXPECT_EQ(RecordText(after), RecordText(expected));
       }},
      {"Ok after moving the image up",
       [](WinWaterMark& d) {
         // Moving index 1 up swaps the picture and "First"; "Third" stays last.
         d.SelectEntry(1);
         d.MoveLayerUp();
       },
       true,
       [](const TlvFilesRecord& before, const TlvFilesRecord& after) {
         ASSERT_EQ(after.Layers.size(), 3u);
         EXPECT_EQ(after.Layers[0].Kind, 1);
         EXPECT_EQ(after.Layers[0].ImageFile, before.Layers[1].ImageFile);
         EXPECT_EQ(after.Layers[1].Text, "First");
         EXPECT_EQ(after.Layers[1].TextLeft, 10);
         EXPECT_EQ(after.Layers[2].Text, "Third");
       }},
      {"Ok after moving a layer, its opacity and its seconds",
       [](WinWaterMark& d) {
         d.SelectEntry(0);
         d.HorizontalSlider()->setValue(55);
         d.VerticalSlider()->setValue(66);
         d.TransparencySlider()->setValue(40);
         d.SetLayerSeconds(2, 3, true);
       },
       true,
       [](const TlvFilesRecord&, const TlvFilesRecord& after) {
         const TWmRec& l = after.Layers[0];
         EXPECT_EQ(l.TextLeft, 55);
         EXPECT_EQ(l.TextTop, 66);
         EXPECT_EQ(l.TextOpacity, 40);
         EXPECT_EQ(l.StartTime, 2);
         EXPECT_EQ(l.EndTime, 3);
         EXPECT_EQ(l.TextWidth, 90);  // selecting it kept the stored size
       }},
      {"Ok with the colour values moved",
       [](WinWaterMark& d) {
         // Set through the spin boxes rather than the sliders; the check shows the box order 0 to
         // 3 as Brightness, Contrast, Saturation, Exposure.
         const int values[] = {300, -40, 20, 512};
         for (int i = 0; i < 4; ++i) d.EffectBox(i)->setValue(values[i]);
       },
       true,
       [](const TlvFilesRecord&, const TlvFilesRecord& after) {
         EXPECT_EQ(after.Brightness, 300);
         EXPECT_EQ(after.Contrast, -40);
         EXPECT_EQ(after.Saturation, 20);
         EXPECT_EQ(after.Exposure, 512);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TlvFilesRecord job = JobWithThreeLayers();
    const TlvFilesRecord before = job;
    WinWaterMark& d = Open(job);
    // All three stored layers must be loaded into the dialog before any edit runs.
    ASSERT_EQ(d.Entries().Count(), 3);
    c.edit(d);
    if (c.ok)
      d.Ok();
    else if (std::string(c.name).starts_with("closing"))
      d.close();
    else
      d.reject();
    // Ok, Cancel and closing must all hide the dialog.
    EXPECT_FALSE(d.isVisible());
    // The record is checked while the dialog still exists; it is destroyed only afterwards.
    c.check(before, job);
    dialog_.reset();
  }
}

TEST_F(WaterMarkDialogTest, AnImageWhoseFileWentMissingIsReportedOnceAndKept) {
  test::ScratchDir folder;
  const std::string picture = folder.File("logo.bmp");
  // A copy in a scratch folder, so it can be deleted without touching the shared test media.
  std::filesystem::copy_file(test::MediaFile("watermark_100x50.bmp"), picture);
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  WinWaterMark& d = Open(job);
  d.SetImagePicker([&] { return picture; });
  d.AddImageLayer();
  d.AddImageLayer();
  ASSERT_EQ(d.Entries().Count(), 2);
  // Deleted after both layers were added: Ok must report the missing file once, not once per
  // layer.
  std::filesystem::remove(picture);
  d.Ok();
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_NE(messages_.Shown()[0].text.find(picture), std::string::npos);
  ASSERT_EQ(job.Layers.size(), 2u);
  // The second layer keeps its path and its 100-pixel width even though the file is gone.
  EXPECT_EQ(job.Layers[1].ImageFile, picture);
  EXPECT_EQ(job.Layers[1].ImageWidth, 100);
}

TEST_F(WaterMarkDialogTest, ASourceThatCannotBePlayedKeepsItsLayers) {
  TlvFilesRecord job = JobWithThreeLayers();
  job.SourceFile = test::MediaFile("not_media.avi");
  const TlvFilesRecord before = job;
  // Opened without waiting for a picture, since this source never plays.
  WinWaterMark& d = Open(job, false);
  // The condition never holds, so this only runs the event loop for 300 ms to let the player try
  // and fail.
  test::PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(d.FileOpened());
  EXPECT_EQ(d.List()->count(), 3);
  d.Ok();
  // Ok on an unplayable source must write back exactly the layers and values that were stored.
  EXPECT_EQ(RecordText(job), RecordText(before));
}

TEST_F(WaterMarkDialogTest, ALongSourcePathIsShortenedInTheCaption) {
  TlvFilesRecord job;
  // 16 + 60 + 4 = 80 characters; the caption keeps the first 50, then "...", the extension and two
  // spaces.
  job.SourceFile = "/no/such/folder/" + std::string(60, 'v') + ".mkv";
  WinWaterMark& d = Open(job, false);
  EXPECT_EQ(d.windowTitle().toStdString(), "Water Mark  " + job.SourceFile.substr(0, 50) + "...mkv  ");
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

TEST_F(WaterMarkDialogTest, ExecuteTellsWhetherOkWroteTheJob) {
  for (const bool ok : {false, true}) {
    TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
    // Answers once the dialog is up: opening its source takes a while on a slow machine.
    QTimer answer;
    // Execute blocks in its own modal loop, so the answer comes from a timer that polls for the
    // modal dialog every 50 ms.
    QObject::connect(&answer, &QTimer::timeout, [&answer, ok] {
      auto* dialog = qobject_cast<WinWaterMark*>(QApplication::activeModalWidget());
      // The dialog may not be up yet; the timer keeps firing until it is.
      if (!dialog) return;
      // Stopped first so the answer is given only once.
      answer.stop();
      dialog->EffectSlider(1)->setValue(25);
      if (ok)
        dialog->Ok();
      else
        dialog->reject();
    });
    answer.start(50);
    EXPECT_EQ(WinWaterMark::Execute(nullptr, job), ok);
    // A fresh job has contrast 0, so 25 shows that only Ok wrote the job back.
    EXPECT_EQ(job.Contrast, ok ? 25 : 0);
  }
}

}  // namespace
}  // namespace quadrel
