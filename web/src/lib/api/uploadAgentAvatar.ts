// Makes an agent's portrait picture on this device; loaded only when first needed.
import { portraitUrl, type PortraitId } from "../../ui/avatar/portraitChoice";
import { httpFetch } from "./http";

export const PORTRAIT_LOAD_FAILED = "The bundled agent portrait couldn't be loaded.";
const MAX_SIDE = 512;

function toBlob(canvas: HTMLCanvasElement, type: string, quality: number): Promise<Blob | null> {
  return new Promise((done) => canvas.toBlob(done, type, quality));
}

/** The portrait's bundled picture, cut to its centred square and encoded at most 512 px wide. */
export async function portraitPicture(id: PortraitId): Promise<Blob> {
  let bitmap: ImageBitmap;
  try {
    const response = await httpFetch(portraitUrl(id));
    if (!response.ok) throw new Error(String(response.status));
    bitmap = await createImageBitmap(await response.blob());
  } catch {
    throw new Error(PORTRAIT_LOAD_FAILED);
  }
  const side = Math.min(bitmap.width, bitmap.height);
  const out = Math.min(side, MAX_SIDE);
  const canvas = document.createElement("canvas");
  canvas.width = out;
  canvas.height = out;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(PORTRAIT_LOAD_FAILED);
  const draw = () =>
    context.drawImage(
      bitmap,
      (bitmap.width - side) / 2,
      (bitmap.height - side) / 2,
      side,
      side,
      0,
      0,
      out,
      out,
    );
  draw();
  const webp = await toBlob(canvas, "image/webp", 0.88);
  if (webp && webp.type === "image/webp") return webp;
  // Without a WebP encoder: JPEG, which has no transparency, on white.
  context.fillStyle = "#fff";
  context.fillRect(0, 0, out, out);
  draw();
  const jpeg = await toBlob(canvas, "image/jpeg", 0.9);
  if (!jpeg) throw new Error(PORTRAIT_LOAD_FAILED);
  return jpeg;
}

/** A picture kept as a data URL, back as bytes for upload. */
export function dataUrlBlob(dataUrl: string): Blob {
  const [head, data = ""] = dataUrl.split(",", 2);
  const type = /^data:([^;]+)/.exec(head ?? "")?.[1] ?? "application/octet-stream";
  const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
  return new Blob([bytes], { type });
}
