// The line icons of the sidebar and the top bar: strokes on a 24-unit grid in the text colour.
import type { ReactNode } from "react";

/** One icon; `className` lets each view size and colour its own. */
export function LineIcon(props: { className: string; size: number; strokeWidth: number; children: ReactNode }) {
  return (
    <svg
      className={props.className}
      width={props.size}
      height={props.size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={props.strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {props.children}
    </svg>
  );
}
