import { CodeXml, Folder, Globe, Layers, type LucideIcon, MessageSquare, Music, Terminal } from 'lucide-react';

/** Icon of a pinned application by its `icon_name`. */
export const appIconMap: Readonly<Record<string, LucideIcon>> = {
  Globe,
  Code2: CodeXml,
  Terminal,
  Music,
  MessageSquare,
  Folder,
  Layers,
};

/** The icon for `iconName`; Layers for any name not in the map. */
export function appIconFor(iconName: string): LucideIcon {
  return Object.prototype.hasOwnProperty.call(appIconMap, iconName) ? appIconMap[iconName] : Layers;
}
