// The in-page probe of the benchmarks, the same code in the program's page and in the bare
// editor page. It finds the CodeMirror view behind the editor's DOM and wraps that view's own
// `update`, so "editor updated" is the moment the view has applied a keystroke's change to its
// state and DOM (its update listeners included); "next frame" is the end of the first animation
// frame after that: a requestAnimationFrame callback posts a message, which runs once the
// frame's style, layout and paint are done. Keystrokes are timed from the key event's own time
// stamp, so time the event waited for a busy page counts.

// Runs in the page (stringified): installs window.__benchProbe once.
function installProbe() {
  if (window.__benchProbe) return;
  const channel = new MessageChannel();
  const afterFrame = [];
  channel.port1.onmessage = () => afterFrame.shift()?.();
  // Calls `then(time)` when the frame after this call has been rendered.
  const nextFrame = (then) =>
    requestAnimationFrame(() => {
      afterFrame.push(() => then(performance.now()));
      channel.port2.postMessage(0);
    });

  const viewOf = (content) => content?.cmTile?.root?.view ?? content?.cmView?.rootView?.view ?? null;
  const currentView = () => viewOf(document.querySelector('.cm-content'));

  const probe = {
    samples: [],
    waiters: [],
    pending: null,
    wrapped: new WeakSet(),
    open: null,
    gaps: null,
    view: currentView,

    settle() {
      while (this.waiters.length && this.waiters[0].count <= this.samples.length)
        this.waiters.shift().done(this.samples);
    },
    whenSamples(count, done) {
      this.waiters.push({ count, done });
      this.settle();
    },

    // Opening: from the next click to the first frame after the view holds the expected text.
    armOpen(head, length) {
      const open = { started: null, shown: null, done: null, watch: null };
      this.open = open;
      window.addEventListener(
        'click',
        (event) => {
          open.started ??= event.timeStamp;
        },
        { capture: true, once: true },
      );
      const check = () => {
        if (open.shown !== null || open.started === null) return;
        const view = currentView();
        if (!view || view.state.doc.length !== length || view.state.doc.sliceString(0, head.length) !== head) return;
        open.shown = performance.now();
        open.watch.disconnect();
        nextFrame((time) => {
          open.painted = time;
          open.done?.();
        });
      };
      open.watch = new MutationObserver(check);
      open.watch.observe(document.documentElement, { childList: true, subtree: true, characterData: true });
    },
    whenOpened(done) {
      const open = this.open;
      const answer = () => done({ shownMs: open.shown - open.started, paintedMs: open.painted - open.started });
      if (open.painted !== undefined) answer();
      else open.done = answer;
    },

    // Typing: every printable key pressed from now on is a sample {updatedMs, frameMs}.
    armTyping() {
      const view = currentView();
      if (!view) throw new Error('no editor view behind .cm-content');
      if (!this.wrapped.has(view)) {
        this.wrapped.add(view);
        const update = view.update;
        view.update = (transactions) => {
          update.call(view, transactions);
          const pending = probe.pending;
          if (pending && pending.updated === null && transactions.some((tr) => tr.docChanged)) {
            pending.updated = performance.now();
            probe.pending = null;
            nextFrame((time) => {
              probe.samples.push({ updatedMs: pending.updated - pending.started, frameMs: time - pending.started });
              probe.settle();
            });
          }
        };
      }
      if (!this.listening) {
        this.listening = true;
        window.addEventListener(
          'keydown',
          (event) => {
            if (event.key.length === 1) probe.pending = { started: event.timeStamp, updated: null };
          },
          { capture: true },
        );
      }
      this.samples = [];
    },

    // Calls `done(calm)` once frames have come at most 100 ms apart for 300 ms, or after
    // `limitMs` with calm false.
    whenQuiet(limitMs, done) {
      const start = performance.now();
      let last = null;
      let calmMs = 0;
      const tick = (time) => {
        if (last !== null) calmMs = time - last <= 100 ? calmMs + (time - last) : 0;
        last = time;
        if (calmMs >= 300) done(true);
        else if (performance.now() - start > limitMs) done(false);
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },

    // The longest time between two animation frames while watching: how long the page could not
    // draw (script, style, layout or paint holding the main thread). Beside it, the longest task:
    // the engine's own long-task entries where it has them, otherwise the longest wait of a
    // timer asked for every 4 ms past its time, which is how long one piece of work held the
    // main thread. The timer runs only when asked for (`tasks`), as it costs the page a little.
    watchFrames(tasks = false) {
      const gaps = {
        last: null,
        longest: 0,
        frames: 0,
        on: true,
        task: 0,
        timerDue: null,
        observer: null,
        source: 'timer',
      };
      this.gaps = gaps;
      const tick = (time) => {
        if (!gaps.on) return;
        if (gaps.last !== null) gaps.longest = Math.max(gaps.longest, time - gaps.last);
        gaps.last = time;
        gaps.frames += 1;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      if (!tasks) {
        gaps.source = null;
      } else if (
        typeof PerformanceObserver !== 'undefined' &&
        PerformanceObserver.supportedEntryTypes?.includes('longtask')
      ) {
        gaps.source = 'longtask';
        gaps.observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) gaps.task = Math.max(gaps.task, entry.duration);
        });
        gaps.observer.observe({ type: 'longtask' });
      } else {
        const period = 4;
        const timer = () => {
          if (!gaps.on) return;
          const now = performance.now();
          if (gaps.timerDue !== null) gaps.task = Math.max(gaps.task, now - gaps.timerDue);
          gaps.timerDue = now + period;
          setTimeout(timer, period);
        };
        timer();
      }
    },
    stopWatchingFrames() {
      const gaps = this.gaps;
      gaps.on = false;
      // A block still going on when the watch ends counts up to now.
      const now = performance.now();
      if (gaps.last !== null) gaps.longest = Math.max(gaps.longest, now - gaps.last);
      if (gaps.timerDue !== null) gaps.task = Math.max(gaps.task, now - gaps.timerDue);
      gaps.observer?.disconnect();
      return { longestMs: gaps.longest, frames: gaps.frames, longestTaskMs: gaps.task, taskSource: gaps.source };
    },
  };
  window.__benchProbe = probe;
}

const install = `(${installProbe})();`;

/** Installs the probe in the page the driver shows (again after each load). */
export async function ensureProbe(driver) {
  await driver.executeScript(install);
}

/** Waits until the page draws frames steadily again (at most `limitMs`). */
export async function quiet(driver, limitMs = 10000) {
  await ensureProbe(driver);
  return driver.executeAsyncScript(
    'window.__benchProbe.whenQuiet(arguments[0], arguments[arguments.length - 1]);',
    limitMs,
  );
}

/** Arms the open measurement for a note whose text starts with `head` and is `length` long. */
export async function armOpen(driver, text) {
  await ensureProbe(driver);
  await driver.executeScript(
    'window.__benchProbe.armOpen(arguments[0], arguments[1]);',
    text.slice(0, 64),
    text.length,
  );
}

/** {shownMs, paintedMs} of the armed open, from the click. */
export async function opened(driver) {
  return driver.executeAsyncScript('window.__benchProbe.whenOpened(arguments[arguments.length - 1]);');
}

/**
 * Puts the cursor at the end of the line at `fraction` of the document (0 first, 1 last),
 * scrolled into view and focused, then waits for the page to draw steadily.
 */
export async function placeCursor(driver, fraction) {
  await driver.executeAsyncScript(
    `
    const [fraction, done] = arguments;
    const view = window.__benchProbe.view();
    const line = view.state.doc.line(Math.max(1, Math.round(fraction * view.state.doc.lines)));
    view.focus();
    view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
    requestAnimationFrame(() => requestAnimationFrame(() => done()));`,
    fraction,
  );
  await quiet(driver);
}

/** Starts counting typing samples in the current editor view. */
export async function armTyping(driver) {
  await ensureProbe(driver);
  await driver.executeScript('window.__benchProbe.armTyping();');
}

/**
 * Types `keys` one at a time through WebDriver's key actions, each after the previous one's
 * frame and a pause; answers the samples [{updatedMs, frameMs}].
 */
export async function typeKeys(driver, keys, pauseMs = 60) {
  for (let i = 0; i < keys.length; i++) {
    await driver.actions({ async: true }).sendKeys(keys[i]).perform();
    await driver.executeAsyncScript(
      'window.__benchProbe.whenSamples(arguments[0], () => arguments[arguments.length - 1]());',
      i + 1,
    );
    await new Promise((done) => setTimeout(done, pauseMs));
  }
  return driver.executeScript('return window.__benchProbe.samples;');
}

/** Starts watching frames; with `tasks`, the longest block of the main thread too. */
export async function watchFrames(driver, { tasks = false } = {}) {
  await ensureProbe(driver);
  await driver.executeScript('window.__benchProbe.watchFrames(arguments[0]);', tasks);
}

/** {longestMs, frames, longestTaskMs, taskSource} since watchFrames. */
export async function stopWatchingFrames(driver) {
  return driver.executeScript('return window.__benchProbe.stopWatchingFrames();');
}

/** The keys typed at one position: letters with a space after every fifth. */
export function keysToType(count) {
  const letters = 'estoaminrdu';
  return Array.from({ length: count }, (_, i) => (i % 6 === 5 ? ' ' : letters[i % letters.length]));
}
