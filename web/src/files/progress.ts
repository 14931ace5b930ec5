// Upload progress of one form: the bytes sent so far are handed out to the files in the order
// they stand in the form, each taking as much as its size, so a big file moves slowly and a
// small one after it waits its turn.

export type UploadStage = "waiting" | "uploading" | "uploaded" | "saving";

export interface FileProgress {
  stage: UploadStage;
  /** Whole percent, rounded down. */
  percent: number;
  /** The same as a share from 0 to 1, for rings and fill bars. */
  share: number;
}

const sizeOf = (size: number) => (Number.isFinite(size) && size > 0 ? size : 0);

/**
 * Where each file stands when the overall fraction of the upload is `fraction`. From 1 on, the
 * server holds every byte and is saving.
 */
export function uploadProgress(sizes: readonly number[], fraction: number): FileProgress[] {
  const f = Number.isFinite(fraction) ? Math.max(0, fraction) : 0;
  if (f >= 1) return sizes.map(() => ({ stage: "saving", percent: 100, share: 1 }));
  const weights = sizes.map(sizeOf);
  const total = weights.reduce((sum, w) => sum + w, 0);
  const sent = f * total;
  let start = 0;
  return weights.map((size) => {
    const end = start + size;
    const before = start;
    start = end;
    // An empty file is through as soon as everything before it is, and something has moved.
    if (size === 0) {
      return sent >= before && f > 0 ? done() : waiting();
    }
    if (sent >= end) return done();
    if (sent <= before) return waiting();
    const share = (sent - before) / size;
    return { stage: "uploading", percent: Math.floor(share * 100), share };
  });
}

function waiting(): FileProgress {
  return { stage: "waiting", percent: 0, share: 0 };
}

function done(): FileProgress {
  return { stage: "uploaded", percent: 100, share: 1 };
}

/** The words in a progress ring: "Waiting", "Done", "Saving" or the percentage. */
export function progressText(progress: FileProgress): string {
  switch (progress.stage) {
    case "waiting":
      return "Waiting";
    case "uploaded":
      return "Done";
    case "saving":
      return "Saving";
    default:
      return `${progress.percent}%`;
  }
}
