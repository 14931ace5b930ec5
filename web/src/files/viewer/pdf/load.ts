// pdf.js, fetched on first use. The worker is a built asset of our own origin (the page's policy
// allows no blob: scripts), string evaluation is off, and WebAssembly is not used: the policy
// has no 'wasm-unsafe-eval', so pictures go through pdf.js's plain-script decoders.
import type { PDFDocumentProxy } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import jpxFallbackUrl from "pdfjs-dist/wasm/openjpeg_nowasm_fallback.js?url";
import { LoadError, fetchBytes } from "../fetching";

type PdfJs = typeof import("pdfjs-dist");

let library: Promise<PdfJs> | null = null;

export function loadPdfJs(): Promise<PdfJs> {
  library ??= import("pdfjs-dist").then(
    (pdfjs) => {
      pdfjs.GlobalWorkerOptions.workerSrc = new URL(workerUrl, document.baseURI).href;
      return pdfjs;
    },
    (error: unknown) => {
      library = null;
      throw error;
    },
  );
  return library;
}

/**
 * pdf.js asks for "{base}openjpeg_nowasm_fallback.js", and the build gives that file a hashed
 * name; a base ending in "#/" turns the name pdf.js appends into a fragment, which is never
 * sent, so the hashed file is what loads.
 */
export function jpxBase(): string {
  return `${new URL(jpxFallbackUrl, document.baseURI).href}#/`;
}

/**
 * Fetches the file and opens it; a refused answer fails with a LoadError of its status, a file
 * pdf.js can't read with one of none.
 */
export async function openPdf(url: string, signal?: AbortSignal): Promise<PDFDocumentProxy> {
  const data = await fetchBytes(url, signal);
  const pdfjs = await loadPdfJs();
  const task = pdfjs.getDocument({
    data,
    isEvalSupported: false,
    useWasm: false,
    wasmUrl: jpxBase(),
    // Errors show as a failure of the view; pdf.js's own console chatter helps nobody here.
    verbosity: pdfjs.VerbosityLevel.ERRORS,
  });
  signal?.addEventListener("abort", () => void task.destroy(), { once: true });
  try {
    return await task.promise;
  } catch (error) {
    if (signal?.aborted) throw error;
    throw new LoadError(null);
  }
}

/** Whether a render was cancelled by a newer one (that is not a failure). */
export function isCancelled(error: unknown): boolean {
  return (
    typeof error === "object" &&
    error !== null &&
    (error as { name?: string }).name === "RenderingCancelledException"
  );
}
