// The media libraries and the main functions the engine, the probe and the player
// call from each, checked at load time so that a library build without them is
// reported before any file is opened. It is not a complete list of the functions
// the program calls: the dynamic linker checks those when the program starts.
#include "engine/support/FFmpegLoader.h"

namespace quadrel {

// Each entry gives the kind, base name, soname version, explicit file name, and the functions and
// variables to check; every variables list here is empty. With an empty file name the name is
// built from base and version, so avcodec with 59 loads "libavcodec.so.59". SDL has no version and
// names "libSDL2-2.0.so.0" directly. The loader works through the entries in this order, and with
// RTLD_GLOBAL the libraries loaded earlier are reused for the dependencies of later ones. Moving
// an entry changes only the load order, because slots are picked by kind bit.
std::vector<LibraryEntry> DefaultLibraryTable() {
  // Each call builds a new vector, which the loader's constructor moves into its slots. A name
  // missing from a library build makes Load fail for any set that contains that kind, and the
  // error names only the first missing name, with functions checked before variables. Adding a
  // name here makes Load require it. Binding the avutil entry also attaches the process's logger
  // to the libraries.
  return {
      {lkAVCodec, "avcodec", 59, "",
       {"avcodec_version", "avcodec_find_decoder", "avcodec_find_decoder_by_name", "avcodec_find_encoder",
        "avcodec_find_encoder_by_name", "avcodec_alloc_context3", "avcodec_free_context",
        "avcodec_parameters_to_context", "avcodec_parameters_from_context", "avcodec_parameters_copy",
        "avcodec_open2", "avcodec_send_packet", "avcodec_receive_frame", "avcodec_send_frame",
        "avcodec_receive_packet", "avcodec_flush_buffers", "avcodec_decode_subtitle2", "avcodec_encode_subtitle",
        "avsubtitle_free", "avcodec_get_class", "avcodec_get_name", "avcodec_descriptor_get", "av_codec_iterate",
        "av_packet_alloc", "av_packet_free", "av_packet_unref", "av_packet_ref", "av_packet_rescale_ts",
        "av_bsf_get_by_name", "av_bsf_alloc", "av_bsf_init", "av_bsf_send_packet", "av_bsf_receive_packet",
        "av_bsf_free", "av_parser_init", "av_parser_parse2", "av_parser_close", "av_get_audio_frame_duration2"},
       {}},
      {lkAVDevice, "avdevice", 59, "", {"avdevice_version", "avdevice_register_all"}, {}},
      {lkAVFilter, "avfilter", 8, "",
       {"avfilter_version", "avfilter_get_by_name", "avfilter_graph_alloc", "avfilter_graph_free",
        "avfilter_graph_create_filter", "avfilter_graph_parse_ptr", "avfilter_graph_config", "avfilter_inout_alloc",
        "avfilter_inout_free", "avfilter_link", "av_buffersrc_add_frame_flags", "av_buffersink_get_frame",
        "av_buffersink_get_frame_flags", "av_buffersink_get_time_base", "av_buffersink_get_w",
        "av_buffersink_get_h", "av_buffersink_get_format", "av_buffersink_get_sample_aspect_ratio"},
       {}},
      {lkAVFormat, "avformat", 59, "",
       {"avformat_version", "avformat_alloc_context", "avformat_free_context", "avformat_open_input",
        "avformat_close_input", "avformat_find_stream_info", "av_find_input_format", "av_guess_format",
        "avformat_alloc_output_context2", "avformat_new_stream", "avformat_write_header", "av_interleaved_write_frame",
        "av_write_trailer", "av_read_frame", "av_seek_frame", "avformat_seek_file", "av_dump_format",
        "av_guess_frame_rate", "av_guess_sample_aspect_ratio", "avformat_get_class", "av_muxer_iterate",
        "av_demuxer_iterate", "avformat_query_codec", "avio_alloc_context", "avio_context_free", "avio_open",
        "avio_closep", "avio_flush", "avio_size", "avformat_network_init"},
       {}},
      {lkAVUtil, "avutil", 57, "",
       {"avutil_version", "av_log", "av_vlog", "av_log_set_callback", "av_log_get_level", "av_log_set_level",
        "av_malloc", "av_free", "av_freep", "av_strerror", "av_dict_get", "av_dict_set", "av_dict_copy",
        "av_dict_free", "av_opt_find", "av_opt_set", "av_opt_set_int", "av_opt_get_int", "av_opt_set_dict",
        "av_rescale_q", "av_rescale_q_rnd", "av_compare_ts", "av_frame_alloc", "av_frame_free", "av_frame_unref",
        "av_frame_get_buffer", "av_frame_make_writable", "av_get_pix_fmt", "av_get_pix_fmt_name",
        "av_pix_fmt_desc_get", "av_pix_fmt_desc_next", "av_get_sample_fmt", "av_get_sample_fmt_name",
        "av_get_bytes_per_sample", "av_image_alloc", "av_image_fill_arrays", "av_image_get_buffer_size",
        "av_parse_video_size", "av_parse_video_rate", "av_parse_time", "av_channel_layout_default",
        "av_channel_layout_uninit", "av_channel_layout_copy", "av_channel_layout_describe", "av_audio_fifo_alloc",
        "av_audio_fifo_free", "av_audio_fifo_write", "av_audio_fifo_read", "av_audio_fifo_size", "av_gettime",
        "av_gettime_relative", "av_usleep"},
       {}},
      {lkSWScale, "swscale", 6, "",
       {"swscale_version", "sws_getContext", "sws_getCachedContext", "sws_scale", "sws_freeContext",
        "sws_get_class", "sws_alloc_context", "sws_init_context"},
       {}},
      {lkSWResample, "swresample", 4, "",
       {"swresample_version", "swr_alloc", "swr_alloc_set_opts2", "swr_init", "swr_convert", "swr_free",
        "swr_get_delay", "swr_set_compensation", "swr_get_out_samples"},
       {}},
      {lkSDL, "SDL2", -1, "libSDL2-2.0.so.0",
       {"SDL_Init", "SDL_InitSubSystem", "SDL_QuitSubSystem", "SDL_Quit", "SDL_GetError", "SDL_OpenAudioDevice",
        "SDL_CloseAudioDevice", "SDL_PauseAudioDevice", "SDL_MixAudioFormat", "SDL_LockAudioDevice",
        "SDL_UnlockAudioDevice", "SDL_CreateThread", "SDL_WaitThread", "SDL_CreateMutex", "SDL_DestroyMutex",
        "SDL_LockMutex", "SDL_UnlockMutex", "SDL_CreateCond", "SDL_DestroyCond", "SDL_CondSignal",
        "SDL_CondWait", "SDL_CondWaitTimeout", "SDL_PushEvent", "SDL_WaitEventTimeout", "SDL_PollEvent",
        "SDL_Delay", "SDL_GetTicks"},
       {}},
  };
}

}  // namespace quadrel
