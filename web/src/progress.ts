// How a long verification reports its progress and stops at the first fault:
// the reader looks at the clock every so many bytes or items, and throws a
// Stop that verify() turns into an unreadable verdict.
import type { Code, FieldKey } from './outcome';

export type Progress = (done: number, total: number) => void;

// Bytes, lines or items between two looks at the clock.
export const BYTES_STEP = 1 << 20;
export const ITEMS_STEP = 4096;
// Milliseconds between two reports of progress.
const REPORT_EVERY = 25;

// Where a reading stopped and what its message needs.
export class Stop {
  constructor(
    readonly code: Code,
    readonly line: number | null = null,
    readonly field: FieldKey | null = null,
    readonly more: { item?: string; canonical?: string; eligible?: number } = {},
  ) {}
}

// Reports progress, never going back, at most every REPORT_EVERY ms. The work
// is counted as four passes over the record: UTF-8, the header, the fields
// and the draw.
export class Watch {
  private last = Date.now();
  private done = 0;
  constructor(
    private readonly progress: Progress | undefined,
    readonly total: number,
  ) {}

  at(done: number): void {
    if (!this.progress) return;
    const now = Date.now();
    if (now - this.last < REPORT_EVERY) return;
    this.last = now;
    this.report(done);
  }

  report(done: number): void {
    if (!this.progress) return;
    this.done = Math.min(this.total, Math.max(this.done, done));
    this.progress(this.done, this.total);
  }
}
