#!/usr/bin/env bash
# Makes the small media fixtures the tests read, into the folder given, with the ffmpeg command-line tool
# (Debian package "ffmpeg"). Every clip shows a moving test pattern with a frame counter
# and carries a tone, so conversions can be checked by decoding their output.
set -euo pipefail
out=${1:?usage: tests/media/make.sh OUTPUT_FOLDER}
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
pattern() { echo "testsrc2=size=$1:rate=$2:duration=$3"; }
tone() { echo "sine=frequency=440:sample_rate=$1:duration=$2"; }

ff -f lavfi -i "$(pattern 320x240 25 3)" -f lavfi -i "$(tone 44100 3)" -ac 2 \
   -c:v mpeg4 -q:v 4 -c:a libmp3lame -b:a 128k clip_mpeg4_mp3.avi
ff -f lavfi -i "$(pattern 640x360 30000/1001 3)" -f lavfi -i "$(tone 48000 3)" -ac 2 \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k clip_h264_aac.mp4
ff -f lavfi -i "$(pattern 320x240 25 2)" -f lavfi -i "$(tone 44100 2)" -ac 2 \
   -c:v wmv2 -b:v 500k -c:a wmav2 -b:a 96k clip_wmv2_wmav2.wmv
ff -f lavfi -i "$(pattern 720x576 25 2)" -f lavfi -i "$(tone 48000 2)" -ac 2 \
   -vf setsar=16/15 -c:v mpeg2video -b:v 2M -c:a mp2 -b:a 192k clip_mpeg2_sar16x15.mpg
ff -f lavfi -i "$(pattern 320x240 25 0.16)" -pix_fmt bgr24 -c:v rawvideo clip_bgr24_320x240.avi
ff -f lavfi -i "testsrc=size=161x121:rate=25:duration=0.16" -pix_fmt bgr24 -c:v rawvideo clip_bgr24_161x121.avi
ff -f lavfi -i "$(pattern 640x480 25 1)" -c:v libx264 -preset veryfast -pix_fmt yuv420p clip_640x480.mp4
ff -f lavfi -i "$(pattern 1280x720 25 1)" -c:v libx264 -preset veryfast -pix_fmt yuv420p clip_1280x720.mp4
ff -f lavfi -i "$(pattern 1920x1080 25 1)" -c:v libx264 -preset veryfast -pix_fmt yuv420p clip_1920x1080.mp4
ff -f lavfi -i "$(tone 44100 5)" -ac 2 -c:a libmp3lame -b:a 128k audio_stereo.mp3
ff -f lavfi -i "$(tone 22050 2)" -ac 1 -c:a pcm_s16le audio_mono.wav
ff -f lavfi -i "$(tone 44100 2)" -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=2" \
   -map 0 -map 1 -c:a libvorbis audio_two_streams.mka
ff -f lavfi -i "$(pattern 320x240 25 2)" -f lavfi -i "$(tone 48000 2)" \
   -filter_complex "[1:a]pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0[a]" -map 0:v -map "[a]" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a ac3 -b:a 384k clip_h264_ac3_51.mkv
ff -f lavfi -i "$(pattern 320x240 25 2)" -vf "settb=1/1000,setpts='N*40+12*mod(N\,2)'" -fps_mode vfr -enc_time_base:v 1:1000 \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p clip_vfr.mp4
ff -f lavfi -i "$(pattern 320x240 25 1)" -c:v libx264 -preset veryfast -pix_fmt yuv420p10le clip_10bit.mkv
ff -f lavfi -i "$(tone 8000 2)" -ac 1 -c:a pcm_s16le audio_8k_mono.wav
printf '1\n00:00:00,500 --> 00:00:02,000\nHello subtitle\n\n2\n00:00:02,200 --> 00:00:02,900\nSecond line\n' > subs.srt
ff -f lavfi -i "$(pattern 320x240 25 3)" -f lavfi -i "$(tone 44100 3)" -i subs.srt -ac 2 \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -c:s srt clip_with_subs.mkv
rm subs.srt
cp clip_mpeg4_mp3.avi "clip ünïcødé 日本.avi"
head -c 3000 clip_h264_aac.mp4 > truncated.mp4
head -c 260000 clip_mpeg4_mp3.avi > truncated_tail.avi
printf 'this is not a media file\n%.0s' {1..40} > not_media.avi
# 8000 bytes of text written over the middle of a clip: it still converts, with damage
cp clip_mpeg4_mp3.avi damaged_middle.avi
printf 'damaged stretch %.0s' {1..500} |
  dd of=damaged_middle.avi bs=1 seek=$(( $(stat -c %s damaged_middle.avi) / 2 )) conv=notrunc status=none
: > empty.mp4
ff -f lavfi -i "color=c=red:size=100x50:duration=0.04,drawtext=text=WM:fontcolor=white:x=30:y=15" -frames:v 1 -pix_fmt bgr24 watermark_100x50.bmp 2>/dev/null \
  || ff -f lavfi -i "color=c=red:size=100x50" -frames:v 1 -pix_fmt bgr24 watermark_100x50.bmp
ff -f lavfi -i "color=c=blue:size=40x20" -frames:v 1 -pix_fmt pal8 watermark_8bit_40x20.bmp
