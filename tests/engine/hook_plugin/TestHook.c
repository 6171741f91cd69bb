/* Video hook plug-in used by the tests. "Configure" takes the fill value as its
   second word; "Process" fills the first plane of each picture with it;
   "Release" frees the context. The counters let the tests see each call. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  uint8_t* data[4];
  int linesize[4];
} HookPicture;

typedef struct {
  int fill;
} HookContext;

static int processed = 0;
static int released = 0;
static int configuredWords = 0;

int Configure(void** ctxp, int argc, char* argv[]) {
  configuredWords = argc;
  if (argc > 1 && strcmp(argv[1], "fail") == 0) return -1;
  HookContext* ctx = (HookContext*)calloc(1, sizeof(HookContext));
  ctx->fill = argc > 1 ? atoi(argv[1]) : 0;
  *ctxp = ctx;
  return 0;
}

void Process(void* ctx, HookPicture* picture, int pixelFormat, int width, int height, int64_t pts) {
  (void)pixelFormat;
  (void)pts;
  HookContext* hook = (HookContext*)ctx;
  for (int y = 0; y < height; ++y) memset(picture->data[0] + y * picture->linesize[0], hook->fill, (size_t)width);
  ++processed;
}

void Release(void* ctx) {
  free(ctx);
  ++released;
}

int TestHookProcessed(void) { return processed; }
int TestHookReleased(void) { return released; }
int TestHookConfiguredWords(void) { return configuredWords; }
