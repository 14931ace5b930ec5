// Placeholder until the window's views land.
import type { CSSProperties, PointerEvent, Ref } from "react";

export type WindowMode = "floating" | "expanded" | "own";

/** What the host hands the header so it can drag the floating window. */
export interface HeaderHandlers {
  onPointerDown?(event: PointerEvent<HTMLElement>): void;
  onPointerMove?(event: PointerEvent<HTMLElement>): void;
  onPointerUp?(event: PointerEvent<HTMLElement>): void;
  onPointerCancel?(event: PointerEvent<HTMLElement>): void;
  onDoubleClick?(): void;
}

export interface HuddleWindowProps {
  mode: WindowMode;
  header?: HeaderHandlers;
  frameRef?: Ref<HTMLElement>;
  style?: CSSProperties;
  /** Runs after "Go to {where}" (the pop-out brings the main window forward). */
  onGoTo?(): void;
}

export function HuddleWindow(_props: HuddleWindowProps) {
  return null;
}
