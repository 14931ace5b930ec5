import { useState } from "react";
import { monogram, tileColours } from "./tiles";

export interface WorkspaceTileProps {
  id: string;
  name: string;
  logoUrl?: string | null;
  size: number;
  /** Colours from the id and the name together (the workspace's own pages), not the id alone. */
  hashName?: boolean;
}

/** The workspace's logo, or a monogram on its colour when there is none or it fails. */
export function WorkspaceTile({ id, name, logoUrl, size, hashName }: WorkspaceTileProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const style = { width: size, height: size };
  if (logoUrl && failed !== logoUrl) {
    return (
      <img
        className="pm-ws-tile"
        style={style}
        src={logoUrl}
        alt=""
        onError={() => setFailed(logoUrl)}
      />
    );
  }
  const colours = tileColours(hashName ? id + name : id);
  return (
    <span className="pm-ws-tile" aria-hidden style={{ ...style, ...colours, fontSize: size * 0.4 }}>
      {monogram(name)}
    </span>
  );
}
