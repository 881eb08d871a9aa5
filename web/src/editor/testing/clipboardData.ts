// Test fixtures of the clipboard: jsdom has neither DataTransfer nor ClipboardEvent, so these
// stand in for the little of them that the editor and the library read.

/** Clipboard data: texts by format and a file list. */
export class FakeClipboardData {
  private readonly data = new Map<string, string>();
  readonly files: File[] = [];
  readonly items = { add: (file: File) => void this.files.push(file) };

  constructor(texts: Record<string, string> = {}, files: File[] = []) {
    for (const [type, text] of Object.entries(texts)) this.data.set(type, text);
    this.files.push(...files);
  }

  get types(): string[] {
    return [...this.data.keys(), ...(this.files.length > 0 ? ["Files"] : [])];
  }

  getData(type: string): string {
    return this.data.get(type) ?? "";
  }

  setData(type: string, text: string): void {
    this.data.set(type, text);
  }

  clearData(): void {
    this.data.clear();
  }

  /** Every format written, for comparison. */
  entries(): Record<string, string> {
    return Object.fromEntries(this.data);
  }
}

/** A clipboard event carrying the data, as the browser dispatches it. */
export function clipboardEventOf(
  type: "copy" | "cut" | "paste",
  data: FakeClipboardData = new FakeClipboardData(),
): ClipboardEvent {
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, "clipboardData", { value: data });
  return event as ClipboardEvent;
}

/** A ClipboardEvent class that takes `clipboardData` from its init, for code that builds events. */
export class FakeClipboardEvent extends Event {
  readonly clipboardData: FakeClipboardData | null;

  constructor(type: string, init: EventInit & { clipboardData?: FakeClipboardData | null } = {}) {
    super(type, init);
    this.clipboardData = init.clipboardData ?? null;
  }
}
