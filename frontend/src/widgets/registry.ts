import type { ComponentType } from 'react';
import { isWidgetType } from '../rules/names';
import type { Unrecognised, WidgetType } from '../types';
import { AiQuotaWidget } from './AiQuotaWidget';
import { ClipboardWidget } from './ClipboardWidget';
import { ClockWidget } from './ClockWidget';
import { DropZoneWidget } from './DropZoneWidget';
import { GitHubWidget } from './GitHubWidget';
import { MediaPlayerWidget } from './MediaPlayerWidget';
import { MiniTerminalWidget } from './MiniTerminalWidget';
import { PomodoroWidget } from './PomodoroWidget';
import { SystemStatsWidget } from './SystemStatsWidget';
import { WeatherWidget } from './WeatherWidget';

/** The bar's widget slot: the component for each `widget_type`; any other type shows nothing. */
export const widgetComponents: Readonly<Record<WidgetType, ComponentType>> = {
  clock: ClockWidget,
  'system-stats': SystemStatsWidget,
  'media-player': MediaPlayerWidget,
  pomodoro: PomodoroWidget,
  'drop-zone': DropZoneWidget,
  weather: WeatherWidget,
  github: GitHubWidget,
  pet: MiniTerminalWidget,
  terminal: MiniTerminalWidget,
  'ai-quota': AiQuotaWidget,
  clipboard: ClipboardWidget,
};

export function widgetFor(type: WidgetType | Unrecognised): ComponentType | null {
  return isWidgetType(type) ? widgetComponents[type] : null;
}
