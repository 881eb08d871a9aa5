// screenProbe: measures a desktop program from outside, as its user meets it, on an X server
// with no window manager (Xvfb). It stands in as the window manager, so that the program's main
// window is mapped at the size asked for, at the screen's top left, and has the keyboard focus;
// it starts the program itself and watches the screen's pixels in that rectangle:
// - start: from the exec to the last change of the pixels, once they have not changed for the
//   quiet time (a change no wider than a text caret is a caret's blink and does not count);
// - keys: for each place, the navigation keys, then real key events (XTEST), each timed from its
//   sending to the first change of the pixels.
// A change is seen through DAMAGE on the root window: each damage event has the damaged area
// read back with MIT-SHM and compared with the last pixels seen, so that damage that changed
// nothing (a repaint of the same pixels, the pointer's sprite) is not taken for a change.
// Before the program starts, the probe times its own method on a window of its own: from a
// drawing request to the damage event, and the read-back and comparison of the whole rectangle.
// Figures are printed as JSON lines.
//
// screenProbe --size WxH [--cpus LIST] [--probe-cpu N] [--quiet MS] [--limit MS] [--click X,Y]
//             [--place "KEY KEY..." --keys N]... [--key-quiet MS] [--seed N] [--shot FILE.ppm]
//             -- PROGRAM ARGS...
// --shot writes the rectangle as it was once settled, to see what was measured.
// A key is a keysym name (End, Home, Up, e) with modifiers before a "+" (ctrl+End).
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_PLACES 8
#define CARET_WIDTH 4

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void die(const char* message) {
  fprintf(stderr, "screenProbe: %s\n", message);
  exit(1);
}

// Windows of the program may go at any moment; their errors are expected and ignored.
static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static bool redirect_refused;
static int note_redirect_refused(Display* display, XErrorEvent* error) {
  (void)display;
  if (error->error_code == BadAccess) redirect_refused = true;
  return 0;
}

typedef struct {
  const char* keys;  // navigation before the typing
  int count;         // keys typed there
} Place;

typedef struct {
  int width, height;
  const char* cpus;
  int probe_cpu;
  double quiet_ms, limit_ms, key_quiet_ms;
  bool click;
  int click_x, click_y;
  Place places[MAX_PLACES];
  int place_count;
  unsigned seed;
  const char* shot;
  char** argv;
} Options;

typedef struct {
  Display* display;
  Window root;
  int event_base, damage_event;
  Damage damage;
  XserverRegion parts;
  XShmSegmentInfo shm;
  uint32_t* seen;  // the last pixels seen in the rectangle, one 32-bit word each
  int width, height;
  Window main_window;
  double mapped_at;
  // The cost of the method, over the whole run.
  double read_total_ms, read_longest_ms;
  int reads;
} Probe;

typedef struct {
  bool changed;
  int x0, y0, x1, y1;  // bounding box of the changed pixels, x1 and y1 exclusive
} Change;

static bool set_cpus(pid_t pid, const char* list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const char* at = list;
  while (*at) {
    char* end;
    long first = strtol(at, &end, 10);
    if (end == at) return false;
    long last = first;
    if (*end == '-') {
      at = end + 1;
      last = strtol(at, &end, 10);
      if (end == at) return false;
    }
    for (long cpu = first; cpu <= last && cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &set);
    at = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  return sched_setaffinity(pid, sizeof(set), &set) == 0;
}

// Reads the part (x, y, w, h) of the rectangle and compares it with the pixels last seen there,
// which it then replaces.
static Change read_part(Probe* p, int x, int y, int w, int h) {
  Change change = {false, 0, 0, 0, 0};
  if (w <= 0 || h <= 0) return change;
  double start = now_ms();
  XImage* image = XShmCreateImage(p->display, DefaultVisual(p->display, DefaultScreen(p->display)),
                                  DefaultDepth(p->display, DefaultScreen(p->display)), ZPixmap, p->shm.shmaddr, &p->shm,
                                  w, h);
  if (!image || image->bits_per_pixel != 32) die("the screen is not of 32-bit pixels");
  if (!XShmGetImage(p->display, p->root, image, x, y, AllPlanes)) {
    XDestroyImage(image);
    return change;
  }
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int row = 0; row < h; ++row) {
    const uint32_t* fresh = (const uint32_t*)(image->data + (size_t)row * image->bytes_per_line);
    uint32_t* old = p->seen + (size_t)(y + row) * p->width + x;
    if (memcmp(fresh, old, (size_t)w * 4) == 0) continue;
    // Only the colour counts: the fourth byte of a 24-bit screen's pixel is padding.
    int first = 0, last = w - 1;
    while (first < w && ((fresh[first] ^ old[first]) & 0xffffff) == 0) ++first;
    if (first < w) {
      while (((fresh[last] ^ old[last]) & 0xffffff) == 0) --last;
      if (first < x0) x0 = first;
      if (last > x1) x1 = last;
      if (row < y0) y0 = row;
      y1 = row;
    }
    memcpy(old, fresh, (size_t)w * 4);
  }
  XDestroyImage(image);  // the segment stays: a shared image's destructor frees only the header
  double spent = now_ms() - start;
  p->read_total_ms += spent;
  if (spent > p->read_longest_ms) p->read_longest_ms = spent;
  p->reads += 1;
  if (x1 >= 0) change = (Change){true, x + x0, y + y0, x + x1 + 1, y + y1 + 1};
  return change;
}

// Takes the damage reported so far and reads its bounding box within the rectangle.
static Change take_damage(Probe* p) {
  XDamageSubtract(p->display, p->damage, None, p->parts);
  XRectangle box;
  int count = 0;
  XRectangle* rectangles = XFixesFetchRegionAndBounds(p->display, p->parts, &count, &box);
  if (rectangles) XFree(rectangles);
  if (count == 0) return (Change){false, 0, 0, 0, 0};
  int x0 = box.x < 0 ? 0 : box.x, y0 = box.y < 0 ? 0 : box.y;
  int x1 = box.x + box.width, y1 = box.y + box.height;
  if (x1 > p->width) x1 = p->width;
  if (y1 > p->height) y1 = p->height;
  return read_part(p, x0, y0, x1 - x0, y1 - y0);
}

// Waits up to `timeout_ms` for the display's next event; false when none came.
static bool wait_event(Probe* p, double timeout_ms, XEvent* event) {
  double end = now_ms() + timeout_ms;
  while (!XPending(p->display)) {
    double left = end - now_ms();
    if (left <= 0) return false;
    struct pollfd fd = {ConnectionNumber(p->display), POLLIN, 0};
    int wait = (int)(left + 0.999);
    if (poll(&fd, 1, wait) < 0 && errno != EINTR) die("poll failed");
  }
  XNextEvent(p->display, event);
  return true;
}

static Atom atom(Probe* p, const char* name) { return XInternAtom(p->display, name, False); }

static bool has_protocol(Probe* p, Window window, Atom wanted) {
  Atom* protocols = NULL;
  int count = 0;
  bool found = false;
  if (XGetWMProtocols(p->display, window, &protocols, &count)) {
    for (int i = 0; i < count; ++i) found = found || protocols[i] == wanted;
    XFree(protocols);
  }
  return found;
}

static void give_focus(Probe* p) {
  if (!p->main_window) return;
  XSetInputFocus(p->display, p->main_window, RevertToPointerRoot, CurrentTime);
  Atom take_focus = atom(p, "WM_TAKE_FOCUS");
  if (has_protocol(p, p->main_window, take_focus)) {
    XEvent message = {0};
    message.xclient.type = ClientMessage;
    message.xclient.window = p->main_window;
    message.xclient.message_type = atom(p, "WM_PROTOCOLS");
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long)take_focus;
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(p->display, p->main_window, False, NoEventMask, &message);
  }
}

// The window manager's part: the first top-level window that is not a dialog's becomes the main
// window, placed at the top left with the size asked for; every other request is granted.
static void manage(Probe* p, const XEvent* event) {
  if (event->type == MapRequest) {
    Window window = event->xmaprequest.window;
    Window owner = None;
    if (!p->main_window && !XGetTransientForHint(p->display, window, &owner)) {
      p->main_window = window;
      XMoveResizeWindow(p->display, window, 0, 0, (unsigned)p->width, (unsigned)p->height);
    }
    XMapWindow(p->display, window);
  } else if (event->type == ConfigureRequest) {
    const XConfigureRequestEvent* request = &event->xconfigurerequest;
    XWindowChanges changes = {request->x, request->y, request->width, request->height, request->border_width,
                              request->above, request->detail};
    unsigned long mask = request->value_mask;
    if (request->window == p->main_window) {
      // Its place and size stay; it is told so, as ICCCM asks of a window manager that refuses.
      mask &= ~(unsigned long)(CWX | CWY | CWWidth | CWHeight);
      XEvent notice = {0};
      notice.xconfigure.type = ConfigureNotify;
      notice.xconfigure.event = request->window;
      notice.xconfigure.window = request->window;
      notice.xconfigure.width = p->width;
      notice.xconfigure.height = p->height;
      XSendEvent(p->display, request->window, False, StructureNotifyMask, &notice);
    }
    if (mask) XConfigureWindow(p->display, request->window, (unsigned)mask, &changes);
  } else if (event->type == MapNotify && event->xmap.window == p->main_window && p->mapped_at == 0) {
    p->mapped_at = now_ms();
    give_focus(p);
  } else if (event->type == DestroyNotify && event->xdestroywindow.window == p->main_window) {
    p->main_window = None;
  }
}

// Handles one event; answers the change it showed, if a damage event.
static Change handle(Probe* p, const XEvent* event) {
  if (event->type == p->damage_event) return take_damage(p);
  manage(p, event);
  return (Change){false, 0, 0, 0, 0};
}

// SCREEN_PROBE_TRACE=1 prints every change seen while settling, from the exec.
static bool trace;
static double trace_origin;

static bool caret_sized(Change change) { return change.x1 - change.x0 <= CARET_WIDTH; }

static void send_key(Probe* p, const char* spec, int* missing) {
  char copy[128];
  snprintf(copy, sizeof copy, "%s", spec);
  KeyCode held[4];
  int count = 0;
  char* name = copy;
  for (char* plus; (plus = strchr(name, '+')) && count < 4; name = plus + 1) {
    *plus = 0;
    const char* modifier = strcmp(name, "ctrl") == 0 ? "Control_L" : strcmp(name, "shift") == 0 ? "Shift_L" : name;
    held[count++] = XKeysymToKeycode(p->display, XStringToKeysym(modifier));
  }
  KeySym symbol = strcmp(name, " ") == 0 ? XK_space : XStringToKeysym(name);
  KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(p->display, symbol);
  if (!code) {
    *missing += 1;
    return;
  }
  for (int i = 0; i < count; ++i) XTestFakeKeyEvent(p->display, held[i], True, CurrentTime);
  XTestFakeKeyEvent(p->display, code, True, CurrentTime);
  XTestFakeKeyEvent(p->display, code, False, CurrentTime);
  for (int i = count - 1; i >= 0; --i) XTestFakeKeyEvent(p->display, held[i], False, CurrentTime);
  XFlush(p->display);
}

// Waits until the pixels have not changed (caret blinks aside, when `blinks_count` is false) for
// `quiet_ms`, at most `limit_ms`; answers the time of the last change, or 0 if none came.
static double settle(Probe* p, double quiet_ms, double limit_ms, bool blinks_count, bool* timed_out, int* changes) {
  double start = now_ms(), last = 0;
  *timed_out = false;
  for (;;) {
    double since = last ? last : start;
    double left = quiet_ms - (now_ms() - since);
    if (left <= 0) return last;
    if (now_ms() - start > limit_ms) {
      *timed_out = true;
      return last;
    }
    XEvent event;
    if (!wait_event(p, left, &event)) continue;
    double at = now_ms();
    Change change = handle(p, &event);
    if (change.changed && trace)
      fprintf(stderr, "change at %.1f ms: %d,%d to %d,%d%s\n", at - trace_origin, change.x0, change.y0, change.x1,
              change.y1, caret_sized(change) ? " (caret)" : "");
    if (change.changed && (blinks_count || !caret_sized(change))) {
      last = at;
      if (changes) *changes += 1;
    }
  }
}

static int compare_doubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

// The probe's own cost: a small window of its own outside the rectangle, filled in turn with two
// colours; from each fill request to its damage event, and one read-back of the whole rectangle.
static void calibrate(Probe* p, int rounds) {
  XSetWindowAttributes attributes = {0};
  attributes.override_redirect = True;
  attributes.background_pixel = 0;
  int screen = DefaultScreen(p->display);
  int x = DisplayWidth(p->display, screen) - 16, y = DisplayHeight(p->display, screen) - 16;
  Window own = XCreateWindow(p->display, p->root, x, y, 8, 8, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(p->display, own);
  GC gc = XCreateGC(p->display, own, 0, NULL);
  XSync(p->display, False);
  XEvent event;
  while (wait_event(p, 50, &event)) handle(p, &event);
  double* latency = calloc((size_t)rounds, sizeof(double));
  for (int i = 0; i < rounds; ++i) {
    XSetForeground(p->display, gc, i % 2 ? 0x000000 : 0xff8000);
    double sent = now_ms();
    XFillRectangle(p->display, own, gc, 0, 0, 8, 8);
    XFlush(p->display);
    latency[i] = -1;
    while (wait_event(p, 1000, &event)) {
      if (event.type == p->damage_event) {
        latency[i] = now_ms() - sent;
        XDamageSubtract(p->display, p->damage, None, None);
        break;
      }
      manage(p, &event);
    }
  }
  qsort(latency, (size_t)rounds, sizeof(double), compare_doubles);
  double read_start = now_ms();
  const int reads = 20;
  for (int i = 0; i < reads; ++i) read_part(p, 0, 0, p->width, p->height);
  double read_ms = (now_ms() - read_start) / reads;
  p->read_total_ms = 0, p->read_longest_ms = 0, p->reads = 0;
  printf("{\"event\":\"calibration\",\"damageP50Ms\":%.3f,\"damageMaxMs\":%.3f,\"fullReadMs\":%.3f,\"rounds\":%d}\n",
         latency[rounds / 2], latency[rounds - 1], read_ms, rounds);
  free(latency);
  XFreeGC(p->display, gc);
  XDestroyWindow(p->display, own);
  XSync(p->display, False);
  while (wait_event(p, 50, &event)) handle(p, &event);
}

static void click(Probe* p, int x, int y) {
  XTestFakeMotionEvent(p->display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(p->display, 1, True, CurrentTime);
  XTestFakeButtonEvent(p->display, 1, False, CurrentTime);
  // The pointer then leaves the window, so that no hover or pointer hiding changes its pixels.
  int screen = DefaultScreen(p->display);
  XTestFakeMotionEvent(p->display, -1, DisplayWidth(p->display, screen) - 1, DisplayHeight(p->display, screen) - 1,
                       CurrentTime);
  XFlush(p->display);
}

static void write_shot(const Probe* p, const char* path) {
  FILE* file = fopen(path, "wb");
  if (!file) return;
  fprintf(file, "P6\n%d %d\n255\n", p->width, p->height);
  for (size_t i = 0; i < (size_t)p->width * p->height; ++i) {
    const uint32_t pixel = p->seen[i];
    const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8), (unsigned char)pixel};
    fwrite(rgb, 1, 3, file);
  }
  fclose(file);
}

static const char* const typed = "estoaminrdu";

static void parse(int argc, char** argv, Options* o) {
  *o = (Options){.width = 0, .height = 0, .probe_cpu = -1, .quiet_ms = 2000, .limit_ms = 30000, .key_quiet_ms = 100,
                 .seed = 1};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : NULL;
    if (strcmp(arg, "--") == 0) {
      o->argv = argv + i + 1;
      break;
    }
    if (!value) die("an option lacks its value");
    ++i;
    if (strcmp(arg, "--size") == 0 && sscanf(value, "%dx%d", &o->width, &o->height) == 2) continue;
    if (strcmp(arg, "--cpus") == 0) o->cpus = value;
    else if (strcmp(arg, "--probe-cpu") == 0) o->probe_cpu = atoi(value);
    else if (strcmp(arg, "--quiet") == 0) o->quiet_ms = atof(value);
    else if (strcmp(arg, "--limit") == 0) o->limit_ms = atof(value);
    else if (strcmp(arg, "--key-quiet") == 0) o->key_quiet_ms = atof(value);
    else if (strcmp(arg, "--seed") == 0) o->seed = (unsigned)atoi(value);
    else if (strcmp(arg, "--shot") == 0) o->shot = value;
    else if (strcmp(arg, "--click") == 0 && sscanf(value, "%d,%d", &o->click_x, &o->click_y) == 2) o->click = true;
    else if (strcmp(arg, "--place") == 0 && o->place_count < MAX_PLACES) o->places[o->place_count++].keys = value;
    else if (strcmp(arg, "--keys") == 0 && o->place_count > 0) o->places[o->place_count - 1].count = atoi(value);
    else die("unknown option or bad value");
  }
  if (!o->argv || !o->argv[0] || o->width <= 0 || o->height <= 0) die("usage: screenProbe --size WxH [...] -- PROGRAM ARGS...");
}

int main(int argc, char** argv) {
  Options o;
  parse(argc, argv, &o);
  if (o.probe_cpu >= 0) {
    char cpu[16];
    snprintf(cpu, sizeof cpu, "%d", o.probe_cpu);
    if (!set_cpus(0, cpu)) die("cannot run on the probe's CPU");
  }
  Probe p = {0};
  p.width = o.width, p.height = o.height;
  p.display = XOpenDisplay(NULL);
  if (!p.display) die("no X display");
  p.root = DefaultRootWindow(p.display);
  int error_base, major, minor;
  Bool pixmaps;
  if (!XDamageQueryExtension(p.display, &p.event_base, &error_base)) die("the X server has no DAMAGE");
  if (!XShmQueryVersion(p.display, &major, &minor, &pixmaps)) die("the X server has no MIT-SHM");
  int test_event, test_error;
  if (!XTestQueryExtension(p.display, &test_event, &test_error, &major, &minor)) die("the X server has no XTEST");
  int fixes_event, fixes_error;
  if (!XFixesQueryExtension(p.display, &fixes_event, &fixes_error)) die("the X server has no XFIXES");
  p.damage_event = p.event_base + XDamageNotify;

  XSetErrorHandler(note_redirect_refused);
  XSelectInput(p.display, p.root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(p.display, False);
  if (redirect_refused) die("another window manager runs on this display");
  XSetErrorHandler(ignore_errors);

  p.shm.shmid = shmget(IPC_PRIVATE, (size_t)p.width * p.height * 4, IPC_CREAT | 0600);
  if (p.shm.shmid < 0) die("shmget failed");
  p.shm.shmaddr = shmat(p.shm.shmid, NULL, 0);
  p.shm.readOnly = False;
  if (!XShmAttach(p.display, &p.shm)) die("XShmAttach failed");
  XSync(p.display, False);
  shmctl(p.shm.shmid, IPC_RMID, NULL);  // gone once both sides detach
  p.seen = calloc((size_t)p.width * p.height, 4);
  p.damage = XDamageCreate(p.display, p.root, XDamageReportNonEmpty);
  p.parts = XFixesCreateRegion(p.display, NULL, 0);
  // The pointer waits in the screen's far corner, outside the window, so that no program starts
  // under it and shows what it hovers.
  int screen = DefaultScreen(p.display);
  XTestFakeMotionEvent(p.display, -1, DisplayWidth(p.display, screen) - 1, DisplayHeight(p.display, screen) - 1,
                       CurrentTime);
  XSync(p.display, False);
  read_part(&p, 0, 0, p.width, p.height);
  calibrate(&p, 60);
  read_part(&p, 0, 0, p.width, p.height);
  p.read_total_ms = 0, p.read_longest_ms = 0, p.reads = 0;

  double exec_at = now_ms();
  trace = getenv("SCREEN_PROBE_TRACE") != NULL;
  trace_origin = exec_at;
  pid_t child = fork();
  if (child < 0) die("fork failed");
  if (child == 0) {
    setpgid(0, 0);
    if (o.cpus && !set_cpus(0, o.cpus)) _exit(126);
    execvp(o.argv[0], o.argv);
    _exit(127);
  }
  setpgid(child, child);

  bool timed_out = false;
  int changes = 0;
  double last = settle(&p, o.quiet_ms, o.limit_ms, false, &timed_out, &changes);
  printf("{\"event\":\"start\",\"mappedMs\":%.2f,\"settledMs\":%.2f,\"changes\":%d,\"timedOut\":%s,\"window\":%lu}\n",
         p.mapped_at ? p.mapped_at - exec_at : -1, last ? last - exec_at : -1, changes, timed_out ? "true" : "false",
         (unsigned long)p.main_window);
  fflush(stdout);
  if (o.shot) write_shot(&p, o.shot);

  int missing_keys = 0;
  if (o.place_count > 0 && p.main_window) {
    give_focus(&p);
    if (o.click) click(&p, o.click_x, o.click_y);
    settle(&p, 300, 5000, true, &timed_out, NULL);
    srand(o.seed);
    int typed_count = 0, misses = 0;
    for (int place = 0; place < o.place_count && misses < 3; ++place) {
      char keys[256];
      snprintf(keys, sizeof keys, "%s", o.places[place].keys);
      for (char* key = strtok(keys, " "); key; key = strtok(NULL, " ")) {
        send_key(&p, key, &missing_keys);
        settle(&p, 150, 5000, true, &timed_out, NULL);
      }
      settle(&p, 300, 5000, true, &timed_out, NULL);
      for (int i = 0; i < o.places[place].count; ++i, ++typed_count) {
        char key[2] = {typed_count % 6 == 5 ? ' ' : typed[typed_count % 11], 0};
        double sent = now_ms();
        send_key(&p, key, &missing_keys);
        double seen = -1;
        Change first = {false, 0, 0, 0, 0};
        XEvent event;
        while (seen < 0 && wait_event(&p, 2000 - (now_ms() - sent), &event)) {
          double at = now_ms();
          Change change = handle(&p, &event);
          if (change.changed) seen = at, first = change;
        }
        printf("{\"event\":\"key\",\"place\":%d,\"ms\":%.3f,\"box\":[%d,%d,%d,%d]}\n", place, seen < 0 ? -1 : seen - sent,
               first.x0, first.y0, first.x1, first.y1);
        // A program whose drawing reaches the screen without damage events cannot be measured
        // this way; three keys in a row unseen end its typing.
        misses = seen < 0 ? misses + 1 : 0;
        if (misses == 3) {
          printf("{\"event\":\"unseen\",\"place\":%d}\n", place);
          break;
        }
        // The key's drawing is over before the next, and the next comes at no fixed beat.
        settle(&p, o.key_quiet_ms, 2000, true, &timed_out, NULL);
        double pause = (rand() % 50) + 0.0;
        double until = now_ms() + pause;
        XEvent more;
        while (now_ms() < until)
          if (wait_event(&p, until - now_ms(), &more)) handle(&p, &more);
      }
    }
  }
  printf("{\"event\":\"done\",\"reads\":%d,\"readMeanMs\":%.3f,\"readLongestMs\":%.3f,\"missingKeys\":%d}\n", p.reads,
         p.reads ? p.read_total_ms / p.reads : 0, p.read_longest_ms, missing_keys);
  fflush(stdout);

  kill(-child, SIGTERM);
  for (int i = 0; i < 40 && waitpid(child, NULL, WNOHANG) == 0; ++i) usleep(50000);
  kill(-child, SIGKILL);
  waitpid(child, NULL, 0);
  XShmDetach(p.display, &p.shm);
  XCloseDisplay(p.display);
  return 0;
}
