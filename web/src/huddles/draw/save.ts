// The whiteboard as a PNG in the huddle's conversation, in its thread when it has a card.
import type { DrawHub } from "./hub";
import { WHITEBOARD } from "./model";
import { drawBoard } from "./render";

export const PICTURE_WIDTH = 1_600;
export const PICTURE_HEIGHT = 1_000;
export const NO_CONTEXT = "This app can't draw the picture.";
export const NO_PNG = "The picture couldn't be made.";

const two = (n: number) => String(n).padStart(2, "0");

export function pictureName(at: Date): string {
  const day = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
  return `Whiteboard ${day} ${two(at.getHours())}.${two(at.getMinutes())}.png`;
}

export interface SaveTarget {
  roomId: string;
  /** The huddle's card message, root of its thread. */
  threadId: string | null;
  sendFiles(roomId: string, files: Blob[], body: string, parentId?: string | null): Promise<void>;
}

/** Draws, uploads and answers the success text; throws the plain-English failure. */
export async function saveWhiteboard(
  hub: DrawHub,
  target: SaveTarget,
  doc: Document = document,
  now: Date = new Date(),
): Promise<string> {
  const canvas = doc.createElement("canvas");
  canvas.width = PICTURE_WIDTH;
  canvas.height = PICTURE_HEIGHT;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error(NO_CONTEXT);
  ctx.fillStyle = "#FFFFFF";
  ctx.fillRect(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
  drawBoard(ctx, hub.strokes(WHITEBOARD), { width: PICTURE_WIDTH, height: PICTURE_HEIGHT });
  const blob = await new Promise<Blob | null>((resolve) => {
    try {
      canvas.toBlob(resolve, "image/png");
    } catch {
      resolve(null);
    }
  });
  if (!blob) throw new Error(NO_PNG);
  const file = new File([blob], pictureName(now), { type: "image/png" });
  await target.sendFiles(target.roomId, [file], "Whiteboard from the huddle", target.threadId);
  return target.threadId ? "Saved to the huddle's thread." : "Saved to the conversation.";
}
