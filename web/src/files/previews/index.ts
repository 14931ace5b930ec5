// Preview cards under messages, for files the server renders a text or PDF preview of.
import { createElement, type ReactNode } from "react";
import type { FileRecord } from "../../messages";
import { serverPreviewKind } from "../rules";
import { PreviewCard } from "./PreviewCard";

/** Whether a file gets a card: the server renders a text or PDF preview of it. */
export function hasInlinePreview(file: FileRecord): boolean {
  return !!file.id && serverPreviewKind(file) !== null;
}

/**
 * The message row's inline preview: a card, or undefined when the file has none. Rows are given
 * it only while previews are offered (`usePreviewsOffered`: this computer's setting and the
 * workspace's "file-previews" feature).
 */
export function inlinePreview(file: FileRecord): ReactNode | undefined {
  if (!hasInlinePreview(file)) return undefined;
  return createElement(PreviewCard, { file });
}

export { PreviewCard, NEAR_MARGIN } from "./PreviewCard";
export { usePreviewsOffered } from "./hooks";
