// The page's start-up steps that belong to the page as a whole.

export type TitlebarMode = "own" | "system" | "browser";

/** "own" in the desktop shell on macOS, "system" in the shell elsewhere, "browser" outside it. */
export function titlebarMode(inDesktopShell: boolean, platform: string): TitlebarMode {
  if (!inDesktopShell) return "browser";
  return /mac/i.test(platform) ? "own" : "system";
}

export function markTitlebar(root: HTMLElement, mode: TitlebarMode): void {
  root.dataset.titlebar = mode;
}

export const COPY_FEEDBACK_MS = 1800;

function setButtonText(button: HTMLElement, text: string): void {
  for (const node of [...button.childNodes]) {
    if (node.nodeType === Node.TEXT_NODE) node.remove();
  }
  button.append(document.createTextNode(text));
}

/**
 * One document-wide click handler for the copy buttons of code blocks in messages: copies the
 * block's code and says so on the button for a moment.
 */
export function installCodeCopyButtons(
  doc: Document,
  copy: (text: string) => boolean | Promise<boolean>,
): () => void {
  const timers = new WeakMap<HTMLElement, ReturnType<typeof setTimeout>>();
  const onClick = (event: MouseEvent) => {
    const target = event.target as Element | null;
    const button = target?.closest?.<HTMLElement>(".pm-msgcode__copy");
    if (!button) return;
    const code = button.closest(".pm-codeblock")?.querySelector("code")?.textContent ?? "";
    void Promise.resolve()
      .then(() => copy(code))
      .catch(() => false)
      .then((ok) => {
        const pending = timers.get(button);
        if (pending) clearTimeout(pending);
        button.classList.toggle("pm-codeblock__copy--done", ok);
        setButtonText(button, ok ? "Copied" : "Couldn't copy");
        timers.set(
          button,
          setTimeout(() => {
            button.classList.remove("pm-codeblock__copy--done");
            setButtonText(button, "Copy");
          }, COPY_FEEDBACK_MS),
        );
      });
  };
  doc.addEventListener("click", onClick);
  return () => doc.removeEventListener("click", onClick);
}

export const FILES_DROPPED = "pellmora:files-dropped";

export interface FilesDroppedDetail {
  files: File[];
  target: EventTarget | null;
  /** Set by the component that takes the files. */
  taken: boolean;
}

function carriesFiles(event: DragEvent): boolean {
  return !!event.dataTransfer && [...event.dataTransfer.types].includes("Files");
}

/**
 * Tracks files dragged over the window (the root's data-file-drag) and turns a drop that no
 * component handled into the "pellmora:files-dropped" event.
 */
export function installFileDrag(win: Window, root: HTMLElement): () => void {
  let depth = 0;
  const clear = () => {
    depth = 0;
    delete root.dataset.fileDrag;
  };
  const onEnter = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    depth += 1;
    root.dataset.fileDrag = "1";
  };
  const onLeave = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    depth -= 1;
    // Leaving the window reports the top-left corner in some engines.
    if (depth <= 0 || (event.clientX === 0 && event.clientY === 0)) clear();
  };
  const onOver = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer!.dropEffect = "copy";
  };
  const onDrop = (event: DragEvent) => {
    const files = carriesFiles(event);
    clear();
    // A component that took the drop has already prevented the default.
    if (!files || event.defaultPrevented) return;
    event.preventDefault();
    const detail: FilesDroppedDetail = {
      files: [...(event.dataTransfer?.files ?? [])],
      target: event.target,
      taken: false,
    };
    win.dispatchEvent(new CustomEvent(FILES_DROPPED, { detail }));
  };
  win.addEventListener("dragenter", onEnter);
  win.addEventListener("dragleave", onLeave);
  win.addEventListener("dragover", onOver);
  win.addEventListener("drop", onDrop);
  return () => {
    win.removeEventListener("dragenter", onEnter);
    win.removeEventListener("dragleave", onLeave);
    win.removeEventListener("dragover", onOver);
    win.removeEventListener("drop", onDrop);
    clear();
  };
}
