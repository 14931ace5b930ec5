// The page editor as a chunk of its own, fetched the first time a page or task is edited.
import { lazy } from "react";

export type { PageEditorProps } from "./PageEditor";

/** Render inside a Suspense boundary. */
export const LazyPageEditor = lazy(() =>
  import("./PageEditor").then((m) => ({ default: m.PageEditor })),
);
