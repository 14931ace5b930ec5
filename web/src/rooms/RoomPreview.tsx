// How a room will look where it shows: the sidebar, its header, a mention and a search result.
import type { ReactNode } from "react";
import { RoomTile, type RoomLike } from "./tile";

export interface RoomPreviewProps {
  room: RoomLike & { name: string; topic: string };
}

function Place({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div className="pm-room-preview__card">
      <span className="pm-room-preview__caption">{caption}</span>
      {children}
    </div>
  );
}

function Title({ main, topic }: { main: ReactNode; topic: string }) {
  return (
    <span className="pm-room-preview__title">
      {main}
      {topic && <span className="pm-room-preview__sub">{topic}</span>}
    </span>
  );
}

export function RoomPreview({ room }: RoomPreviewProps) {
  const hashName = room.private ? room.name : `#${room.name}`;
  return (
    <aside className="pm-room-preview" aria-label="Preview">
      <h3 className="pm-room-form__label">Preview</h3>
      <Place caption="Sidebar">
        <div className="pm-room-preview__hallway">
          <span className="pm-room-preview__nav">
            <RoomTile room={room} size={18} />
            <span>{room.name}</span>
          </span>
        </div>
      </Place>
      <Place caption="Room header">
        <div className="pm-room-preview__header">
          <RoomTile room={room} size={28} />
          <Title main={<strong>{room.name}</strong>} topic={room.topic} />
        </div>
      </Place>
      <Place caption="Mention">
        <p className="pm-room-preview__text">
          Notes are in{" "}
          <span className="pm-room-preview__mention">
            <RoomTile room={room} size={14} />
            {hashName}
          </span>{" "}
          now.
        </p>
      </Place>
      <Place caption="Search result">
        <div className="pm-room-preview__result">
          <RoomTile room={room} size={22} />
          <Title main={<span>{hashName}</span>} topic={room.topic} />
        </div>
      </Place>
    </aside>
  );
}
